#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"

namespace torvan {

/// Whether `address` may be handed to the desktop's opener: an http or https address with a
/// host, and nothing in it that a browser would not take as part of one (spaces, control
/// characters, quotes). Anything else (file:, javascript:, a leading dash) is refused.
bool IsOpenableAddress(std::string_view address);

/// Opens addresses for the current engine: by default `xdg-open` is started with the address as
/// its one argument (no shell is involved), and not waited for.
class UrlOpener final : public EngineSystem {
public:
    using Open = std::function<bool(const std::string& address)>;
    explicit UrlOpener(Engine&) {}
    static UrlOpener& Get();
    /// Replaces how addresses are opened (tests record them); null puts xdg-open back.
    void SetOpener(Open open) { open_ = std::move(open); }
    /// False when the address is refused or the opener could not be started.
    bool OpenURL(std::string_view address);

private:
    Open open_;
};

/// The application as game code sees it.
class Application {
public:
    /// The game's name as the player sees it (window title, notifications).
    static constexpr const char* productName = "Torvan Road";
    /// Opens an http or https address in the system's browser; false when refused or failed.
    static bool OpenURL(std::string_view address) { return UrlOpener::Get().OpenURL(address); }
    /// Ends the game at the end of this frame.
    static void Quit();
};

}  // namespace torvan
