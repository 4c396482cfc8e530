/*
 * Finds the running program's file through /proc and derives the default asset directory from it,
 * working that out once per process.
 */
#include "engine/platform/AssetDirectory.h"

#include <filesystem>
#include <system_error>

namespace torvan {

std::string ExecutableDirectory() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return exe.parent_path().string();
}

std::string DefaultAssetDirectory() {
    // The program does not move while it runs.
    static const std::string dir = [] {
        const std::string exeDir = ExecutableDirectory();
        if (exeDir.empty()) return std::string();
        // For /opt/g/bin/torvan, exeDir is /opt/g/bin and its parent /opt/g, giving
        // /opt/g/share/torvan/assets.
        return (std::filesystem::path(exeDir).parent_path() / "share" / "torvan" / "assets").string();
    }();
    return dir;
}

}  // namespace torvan
