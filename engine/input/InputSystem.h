#pragma once
#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputFrame.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

namespace torvan {

/// Polls every input source at the start of each frame and keeps that frame's state, so
/// everything that runs in the frame (fixed steps, Update, LateUpdate) reads the same input.
/// Went-down and went-up are relative to the previous frame's poll.
class InputSystem final : public EngineSystem {
public:
    explicit InputSystem(Engine& engine);
    ~InputSystem() override;

    /// The current engine's input system, made on first use.
    static InputSystem& Get();

    void BeginFrame() override;

    /// Makes a source owned by this system; it lives until removed or the engine goes.
    template <class S, class... Args>
    S& CreateSource(Args&&... args) {
        auto made = std::make_unique<S>(std::forward<Args>(args)...);
        S& ref = *made;
        owned_.push_back(std::move(made));
        sources_.push_back(&ref);
        return ref;
    }
    /// Registers a source owned elsewhere; it must be removed before it goes.
    void AddSource(InputSource* source);
    /// Unregisters a source, destroying it if this system made it.
    void RemoveSource(InputSource* source);
    std::size_t sourceCount() const { return sources_.size(); }
    /// The first registered source of type S, or null.
    template <class S>
    S* FindSource() const {
        for (InputSource* s : sources_)
            if (auto* found = dynamic_cast<S*>(s)) return found;
        return nullptr;
    }

    /// 0 for an axis no source reported this frame.
    float GetAxisRaw(std::string_view name) const { return reads().axis(name); }
    bool GetButton(std::string_view name) const { return reads().button(name); }
    bool GetButtonDown(std::string_view name) const { return buttonsDown_.contains(name); }
    bool GetButtonUp(std::string_view name) const { return buttonsUp_.contains(name); }
    bool GetKey(KeyCode key) const { return reads().key(key); }
    bool GetKeyDown(KeyCode key) const { return Test(keysDown_, key); }
    bool GetKeyUp(KeyCode key) const { return Test(keysUp_, key); }
    /// Any key or button held this frame.
    bool anyKey() const { return reads().keys().any() || reads().anyButton(); }
    /// Any key or button went down this frame.
    bool anyKeyDown() const { return keysDown_.any() || !buttonsDown_.empty(); }

    float throttle() const { return reads().throttle(); }
    float brake() const { return reads().brake(); }
    float steer() const { return reads().steer(); }
    bool handbrake() const { return reads().handbrake(); }

    /// True once for an on-screen button pressed this frame: the press is used up, so two
    /// handlers never both act on it. Presses nobody consumed lapse at the next frame.
    bool ConsumeButtonPress(std::string_view name);
    /// Whether an on-screen button was pressed this frame and not yet consumed.
    bool GetUiButtonDown(std::string_view name) const { return uiPresses_.contains(name); }

    /// A layer drawn over the game that answers some controls itself (a full-screen ad, a
    /// notice). Layers run in the order added, each frame right after the poll and before
    /// anything in the game reads input; one may consume presses, and returns true to take the
    /// whole frame, so the game reads idle controls until a frame no layer takes.
    using FrontLayer = std::function<bool()>;
    void AddFrontLayer(const void* owner, FrontLayer layer);
    void RemoveFrontLayer(const void* owner);
    /// Whether a front layer took this frame's input.
    bool taken() const { return taken_; }

    /// The kind of control the player used last (a desktop's keyboard and mouse until another
    /// speaks up), so texts can name the key, the pad button or the tap that does a thing.
    InputDevice activeDevice() const { return activeDevice_; }
    void NoteDevice(InputDevice device) { activeDevice_ = device; }
    /// NoteDevice on the current engine's input system; nothing without an engine. The input
    /// sources call it as the player presses, moves or touches something.
    static void NoteActivity(InputDevice device);

private:
    static bool Test(const std::bitset<kKeyCodeCount>& bits, KeyCode key) {
        const auto i = static_cast<std::size_t>(key);
        return i < kKeyCodeCount && bits.test(i);
    }

    const InputFrame& reads() const { return taken_ ? idle_ : frame_; }

    Engine& engine_;
    struct Layer {
        const void* owner;
        FrontLayer run;
    };
    std::vector<Layer> layers_;
    bool taken_ = false;
    InputFrame idle_;
    std::vector<InputSource*> sources_;
    std::vector<std::unique_ptr<InputSource>> owned_;
    InputFrame frame_;
    InputFrame previous_;  // last frame's, kept for its storage as much as for went-down and went-up
    InputFrame::NameSet buttonsDown_;
    InputFrame::NameSet buttonsUp_;
    std::bitset<kKeyCodeCount> keysDown_;
    std::bitset<kKeyCodeCount> keysUp_;
    InputFrame::NameSet uiPresses_;
    std::vector<InputSource*> polling_;
    InputDevice activeDevice_ = InputDevice::KeyboardMouse;
};

}  // namespace torvan
