#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it when
// the object goes. Tests and benches that need a data directory of their own make one of these.
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace torvan::test {

class ScratchDir {
public:
    /// `prefix` names the directory ("torvan-prefs" gives /tmp/torvan-prefs-XXXXXX).
    explicit ScratchDir(std::string_view prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    std::string File(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

}  // namespace torvan::test
