/*
 * Picks the data directory from the command line or the environment, then makes it and proves it
 * writable by creating and removing a small file. Resolving touches no disk; preparing does, and
 * reports failure as text, with an empty string for success.
 */
#include "engine/platform/DataDirectory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace torvan {
namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // Unset and set-to-nothing look the same to the callers, so an empty variable falls through to
    // the next choice.
    return v ? std::string(v) : std::string();
}
}  // namespace

std::string ResolveDataDirectory(const std::string& commandLineValue) {
    if (!commandLineValue.empty()) return commandLineValue;
    if (auto v = Env("TORVAN_DATA_DIR"); !v.empty()) return v;
    if (auto v = Env("XDG_DATA_HOME"); !v.empty()) return v + "/torvan";
    if (auto v = Env("HOME"); !v.empty()) return v + "/.local/share/torvan";
    return {};
}

bool DataDirectoryNamed(const std::string& commandLineValue) {
    return !commandLineValue.empty() || !Env("TORVAN_DATA_DIR").empty();
}

std::string PrepareDataDirectory(const std::string& dir) {
    if (dir.empty()) return "no directory given, and no HOME to put one in";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return ec.message();
    if (!std::filesystem::is_directory(dir, ec)) return "Not a directory";
    // Permission bits alone don't say it (a read-only mount, root's own rules): try a file.
    const std::string probe = dir + "/.torvan-probe-" + std::to_string(static_cast<long>(getpid()));
    // O_EXCL refuses a name that is already taken, so the unlink below removes only a file this
    // call made.
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

}  // namespace torvan
