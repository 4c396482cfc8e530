/*
 * Opens web addresses in the user's browser and passes quit requests to the engine. `OpenURL`
 * first puts an address through `IsOpenableAddress`, then gives it to `open_` if one is set, or
 * else starts xdg-open.
 */
#include "engine/platform/Application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cassert>
#include <thread>

#include "engine/core/Log.h"

// POSIX leaves this declaration to the program. It hands the child our environment.
extern char** environ;

namespace torvan {
namespace {

// Only `text` is lowered, so `prefix` must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// True means the program started, not that a page opened.
bool SpawnXdgOpen(const std::string& address) {
    std::string program = "xdg-open";
    std::string argument = address;
    // The address is one argument with no shell between, so characters such as & and ; keep no
    // special meaning.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        Log::Warning("can't start xdg-open to open " + address);
        return false;
    }
    // Reaped off the game thread: the browser may take its time, and a zombie per link would pile up.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace

bool IsOpenableAddress(std::string_view address) {
    std::size_t hostStart = 0;
    if (StartsWithNoCase(address, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(address, "http://"))
        hostStart = 7;
    else
        return false;
    if (address.size() > 2048) return false;
    for (char c : address) {
        // Where `char` is signed, UTF-8 bytes would be negative and fail the 0x20 test; as
        // unsigned they pass.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f || c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`')
            return false;
    }
    // A host must follow: "https://" alone or "https:///path" names nothing.
    const std::size_t hostEnd = address.find_first_of("/?#", hostStart);
    return (hostEnd == std::string_view::npos ? address.size() : hostEnd) > hostStart;
}

UrlOpener& UrlOpener::Get() {
    Engine* e = Engine::Current();
    assert(e && "opening an address needs an engine");
    return e->System<UrlOpener>();
}

// The check comes before `open_` too, so a replacement opener sees only addresses that passed.
bool UrlOpener::OpenURL(std::string_view address) {
    const std::string text(address);
    if (!IsOpenableAddress(address)) {
        Log::Warning("not opening '" + text + "': only http and https addresses are opened");
        return false;
    }
    return open_ ? open_(text) : SpawnXdgOpen(text);
}

void Application::Quit() {
    // Does nothing when no engine is current.
    if (Engine* e = Engine::Current()) e->Quit();
}

}  // namespace torvan
