#pragma once
// Runs the game binary the way a user or CI would, and keeps what it printed.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct RunResult {
    int exitCode = -1;
    std::string out;  // stdout and stderr together
    std::string lastLine;
};

// Runs a shell command line and keeps its output (add 2>&1 to keep stderr too).
RunResult RunCommand(const std::string& cmd) {
    RunResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.out += buf.data();
    const int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto end = r.out.find_last_not_of('\n');
    if (end != std::string::npos) {
        auto start = r.out.rfind('\n', end);
        r.lastLine = r.out.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
    }
    return r;
}

RunResult Torvan(const std::string& args, bool withStderr = true, const std::string& envPrefix = "") {
    return RunCommand(envPrefix + std::string(TORVAN_BINARY) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null"));
}

}  // namespace
