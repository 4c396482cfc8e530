#include "engine/platform/DataDirectory.h"

#include <cstdlib>

namespace torvan {
namespace {
std::string Env(const char* name) {
    const char* v = std::getenv(name);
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

}  // namespace torvan
