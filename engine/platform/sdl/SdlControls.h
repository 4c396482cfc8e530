#pragma once
#include <memory>

namespace torvan {

class Engine;
class GamepadInputSource;
class KeyboardMouseInputSource;
class SdlGamepadSink;
class SdlKeyboardMouseSink;
class FrameStatsOverlay;
class Window;

/// The desktop controls of a windowed run: adds a keyboard/mouse source and a gamepad source to
/// the engine's input, feeds them from the window's events (after the UI has had its pick), and
/// draws the controls overlay (F1, or Back on a pad) and the frame-time overlay (F3) with ImGui. Make it once the window is open;
/// destroy it before the window.
class SdlControls {
public:
    SdlControls(Engine& engine, Window& window);
    ~SdlControls();
    SdlControls(const SdlControls&) = delete;
    SdlControls& operator=(const SdlControls&) = delete;

    KeyboardMouseInputSource& keyboardMouse() { return *keyboardMouse_; }
    GamepadInputSource& gamepad() { return *gamepad_; }

    /// Seconds the "F1 Controls" hint stays in the corner after start-up.
    static constexpr double kHintSeconds = 12;

private:
    void DrawOverlay();

    Engine& engine_;
    Window& window_;
    KeyboardMouseInputSource* keyboardMouse_ = nullptr;
    GamepadInputSource* gamepad_ = nullptr;
    std::unique_ptr<SdlKeyboardMouseSink> keyboardMouseSink_;
    std::unique_ptr<SdlGamepadSink> gamepadSink_;
    std::unique_ptr<FrameStatsOverlay> frameStats_;
    int overlayId_ = 0;
    unsigned long long startedAtMs_ = 0;
};

}  // namespace torvan
