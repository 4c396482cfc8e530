/*
 * Follows input from SDL events to the values a game reads. Hand-built events pass through the
 * keyboard-and-mouse sink and then the gamepad sink into their input sources, engine.Frame() turns
 * what has gathered into that frame's input, and the tests read it through InputSystem or the
 * static Input calls. A table covers the single mappings; separate tests cover what spans frames,
 * such as held keys, focus loss, pointer capture and unplugged pads. Key bindings, the controls
 * list, the frame figures and the SDL conversions are also checked directly, without a fixture.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/ControlsReference.h"
#include "engine/input/GamepadInputSource.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/KeyboardMouseInputSource.h"
#include "engine/platform/sdl/FrameStatsOverlay.h"
#include "engine/platform/sdl/SdlGamepadSink.h"
#include "engine/platform/sdl/SdlInputEvents.h"
#include "engine/platform/sdl/SdlKeyboardMouseSink.h"
#include "engine/prefs/PlayerPrefs.h"

using namespace torvan;

namespace {

// ---------------------------------------------------------------------------------------------
// SDL events made by hand, as the window would deliver them

SDL_Event Key(Uint32 type, SDL_Scancode scancode, bool repeat = false) {
    // The state is derived from the type so the two can't disagree. The scancode is filled in but
    // not the key symbol, so these tests rest on a key's physical place, not on the letter a
    // layout gives it.
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    return e;
}
SDL_Event Down(SDL_Scancode sc) { return Key(SDL_KEYDOWN, sc); }
SDL_Event Up(SDL_Scancode sc) { return Key(SDL_KEYUP, sc); }

// Carries relative motion alone, no position. SDL counts x to the right and y downwards, so a
// negative yrel is the mouse pushed away from the player.
SDL_Event Motion(int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

// The device id tells a real mouse from SDL's touch-made one: 0 stands for an ordinary mouse here,
// and a case passes SDL_TOUCH_MOUSEID to play a finger.
SDL_Event Click(Uint32 type, Uint8 button, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

// The pad id keeps the state of several pads apart. Tests with one pad leave it at 0; those with
// two give each pad its own.
SDL_Event PadAxis(SDL_GameControllerAxis axis, Sint16 value, SDL_JoystickID pad = 0) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(axis);
    e.caxis.value = value;
    return e;
}

SDL_Event PadButton(Uint32 type, SDL_GameControllerButton button, SDL_JoystickID pad = 0) {
    SDL_Event e{};
    e.type = type;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}
SDL_Event PadDown(SDL_GameControllerButton b, SDL_JoystickID pad = 0) {
    return PadButton(SDL_CONTROLLERBUTTONDOWN, b, pad);
}

SDL_Event PadRemoved(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

SDL_Event FocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

// ---------------------------------------------------------------------------------------------
// What the game reads after a frame

struct Read {
    // Picks the getter that Check calls. Axes, buttons and UI presses are looked up by name, the
    // two key reads by key, and the driving controls need neither.
    enum What { Axis, Held, WentDown, KeyHeld, KeyWentDown, UiPress, Throttle, Brake, Steer, Handbrake };
    What what;
    std::string name;
    float value = 1;  ///< axes and driving controls; 1 / 0 for the yes-or-no reads
    KeyCode key = KeyCode::None;
};

// These helpers let a table row read as a list of expectations. Passing false to the yes-or-no
// ones expects that the input is absent, which is how a row shows that a neighbouring action stays
// quiet.
Read AxisIs(std::string name, float v) { return {Read::Axis, std::move(name), v}; }
Read Throttle(float v) { return {Read::Throttle, "", v}; }
Read Brake(float v) { return {Read::Brake, "", v}; }
Read Steer(float v) { return {Read::Steer, "", v}; }
Read Handbrake(bool on) { return {Read::Handbrake, "", on ? 1.0f : 0.0f}; }
Read Held(std::string b, bool on = true) { return {Read::Held, std::move(b), on ? 1.0f : 0.0f}; }
Read WentDown(std::string b, bool on = true) { return {Read::WentDown, std::move(b), on ? 1.0f : 0.0f}; }
Read KeyHeld(KeyCode k, bool on = true) { return {Read::KeyHeld, "", on ? 1.0f : 0.0f, k}; }
Read KeyWentDown(KeyCode k, bool on = true) { return {Read::KeyWentDown, "", on ? 1.0f : 0.0f, k}; }
Read Pressed(std::string ui, bool on = true) { return {Read::UiPress, std::move(ui), on ? 1.0f : 0.0f}; }

// Only reads, so any number of expectations can be checked against the same frame. The trace
// carries the case's label because a failure is otherwise reported at a line here that all the
// cases share.
void Check(const Read& r, const std::string& label) {
    const InputSystem& in = InputSystem::Get();
    SCOPED_TRACE(label + " / " + r.name);
    switch (r.what) {
        case Read::Axis: EXPECT_NEAR(in.GetAxisRaw(r.name), r.value, 1e-4); break;
        case Read::Throttle: EXPECT_NEAR(in.throttle(), r.value, 1e-4); break;
        case Read::Brake: EXPECT_NEAR(in.brake(), r.value, 1e-4); break;
        case Read::Steer: EXPECT_NEAR(in.steer(), r.value, 1e-4); break;
        case Read::Handbrake: EXPECT_EQ(in.handbrake(), r.value > 0); break;
        case Read::Held: EXPECT_EQ(in.GetButton(r.name), r.value > 0); break;
        case Read::WentDown: EXPECT_EQ(in.GetButtonDown(r.name), r.value > 0); break;
        case Read::KeyHeld: EXPECT_EQ(in.GetKey(r.key), r.value > 0) << static_cast<int>(r.key); break;
        case Read::KeyWentDown:
            EXPECT_EQ(in.GetKeyDown(r.key), r.value > 0) << static_cast<int>(r.key);
            break;
        case Read::UiPress: EXPECT_EQ(in.GetUiButtonDown(r.name), r.value > 0); break;
    }
}

/// A fresh engine with the desktop sources fed through their SDL sinks, as a windowed run wires
/// them (without the window: the sinks get the events directly).
class ControlsFixture : public ::testing::Test {
protected:
    // Declared first, so it exists before SetUp asks for InputSystem::Get(), and it is destroyed
    // after the sinks, which are built on the sources. The two source pointers don't own anything:
    // CreateSource hands out references.
    Engine engine;
    KeyboardMouseInputSource* keys = nullptr;
    GamepadInputSource* pad = nullptr;
    std::unique_ptr<SdlKeyboardMouseSink> keySink;
    std::unique_ptr<SdlGamepadSink> padSink;

    void SetUp() override {
        keys = &InputSystem::Get().CreateSource<KeyboardMouseInputSource>();
        pad = &InputSystem::Get().CreateSource<GamepadInputSource>();
        keySink = std::make_unique<SdlKeyboardMouseSink>(*keys);
        padSink = std::make_unique<SdlGamepadSink>(*pad);
    }

    /// Hands an event to the sinks in the window's order; true when one of them used it.
    bool Send(const SDL_Event& e) {
        // Window events go to both sinks even when the first one uses them, because losing the
        // focus has to release the keys and the pads alike. Other events stop at the first sink
        // that uses them.
        const bool everyone = e.type == SDL_WINDOWEVENT;
        bool used = keySink->OnSdlEvent(e);
        if (used && !everyone) return true;
        // The pad sink's call stands to the left of the ||. The other way round, a window event
        // used by the keyboard sink would short-circuit and never reach the pads.
        return padSink->OnSdlEvent(e) || used;
    }
    void Send(const std::vector<SDL_Event>& events) {
        // No frame runs between the events, so the whole list lands in the same frame. Down
        // followed by up in one list is therefore a press shorter than a frame.
        for (const SDL_Event& e : events) Send(e);
    }
};

// ---------------------------------------------------------------------------------------------
// Events in, game input out

struct MappingCase {
    const char* label;
    bool pointerCaptured;
    std::vector<SDL_Event> events;
    std::vector<Read> reads;
};

// GoogleTest finds this by its name and the parameter's type. Without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.label; }

class ControlsMappingTest : public ControlsFixture, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(ControlsMappingTest, EventsBecomeWhatTheGameReads) {
    const MappingCase& c = GetParam();
    // Has to come before the events: whether motion counts as looking depends on the capture at
    // the time it arrives.
    keys->SetPointerCaptured(c.pointerCaptured);
    Send(c.events);
    engine.Frame();
    for (const Read& r : c.reads) Check(r, c.label);
}

// The Sint16 range is lopsided, with one more step on the negative side. Both ends must read as
// full deflection, 1 and -1.
constexpr Sint16 kFull = 32767;
constexpr Sint16 kFullNegative = -32768;

// Mouse counts are scaled by 0.1, so motions of 10 and 4 give 1.4, and yrel -5 gives +0.5 since up
// is positive for the game. Sticks have a dead zone of 0.2: 5000 / 32767 is about 0.15 and reads
// as rest. When devices meet, values aren't summed: the A key gives -1 and the half-pushed stick
// about +0.375, yet Steer stays -1. W is both walking and throttle, whereas the left stick walks
// without opening the throttle and the trigger does the reverse.
const MappingCase kMappingCases[] = {
    // Keyboard: on foot and driving read the same keys.
    {"W walks forward and opens the throttle",
     false,
     {Down(SDL_SCANCODE_W)},
     {AxisIs("Vertical", 1), AxisIs("Horizontal", 0), Throttle(1), Brake(0), Steer(0)}},
    {"Down arrow backs up and brakes",
     false,
     {Down(SDL_SCANCODE_DOWN)},
     {AxisIs("Vertical", -1), Throttle(0), Brake(1)}},
    {"D strafes and steers right", false, {Down(SDL_SCANCODE_D)}, {AxisIs("Horizontal", 1), Steer(1)}},
    {"Left arrow strafes and steers left",
     false,
     {Down(SDL_SCANCODE_LEFT)},
     {AxisIs("Horizontal", -1), Steer(-1)}},
    {"A and Right arrow together cancel",
     false,
     {Down(SDL_SCANCODE_A), Down(SDL_SCANCODE_RIGHT)},
     {AxisIs("Horizontal", 0), Steer(0)}},
    {"W and S together cancel on foot, press both pedals driving",
     false,
     {Down(SDL_SCANCODE_W), Down(SDL_SCANCODE_S)},
     {AxisIs("Vertical", 0), Throttle(1), Brake(1)}},
    {"Space jumps and pulls the handbrake",
     false,
     {Down(SDL_SCANCODE_SPACE)},
     {KeyWentDown(KeyCode::Space), KeyHeld(KeyCode::Space), Handbrake(true)}},
    {"R reloads",
     false,
     {Down(SDL_SCANCODE_R)},
     {KeyWentDown(KeyCode::R), KeyWentDown(KeyCode::Space, false)}},
    {"E interacts", false, {Down(SDL_SCANCODE_E)}, {Pressed("Interact"), Pressed("Drop", false)}},
    {"G drops", false, {Down(SDL_SCANCODE_G)}, {Pressed("Drop")}},
    {"F presses both car buttons; the game takes the one that applies",
     false,
     {Down(SDL_SCANCODE_F)},
     {Pressed("EnterCar"), Pressed("ExitCar")}},
    {"P pauses", false, {Down(SDL_SCANCODE_P)}, {Pressed("Pause")}},
    {"Escape pauses", false, {Down(SDL_SCANCODE_ESCAPE)}, {Pressed("Pause")}},
    {"1 takes the knife", false, {Down(SDL_SCANCODE_1)}, {Pressed("Weapon0"), Pressed("Weapon1", false)}},
    {"5 takes the rifle", false, {Down(SDL_SCANCODE_5)}, {Pressed("Weapon4")}},
    {"Enter turns the tutorial page", false, {Down(SDL_SCANCODE_RETURN)}, {Pressed("TutorialNext")}},
    {"Keypad Enter too", false, {Down(SDL_SCANCODE_KP_ENTER)}, {Pressed("TutorialNext")}},
    {"A key no action claims is passed through as itself",
     false,
     {Down(SDL_SCANCODE_T)},
     {KeyWentDown(KeyCode::T), KeyHeld(KeyCode::T), AxisIs("Vertical", 0), Pressed("Interact", false)}},
    {"A key that went down and up between frames still counts once",
     false,
     {Down(SDL_SCANCODE_SPACE), Up(SDL_SCANCODE_SPACE), Down(SDL_SCANCODE_E), Up(SDL_SCANCODE_E)},
     {KeyWentDown(KeyCode::Space), Pressed("Interact")}},

    // Mouse.
    {"Mouse motion looks while the pointer is captured",
     true,
     {Motion(10, -5), Motion(4, 0)},
     {AxisIs("Mouse X", 1.4f), AxisIs("Mouse Y", 0.5f)}},
    {"Mouse motion is no look with the pointer free",
     false,
     {Motion(10, -5)},
     {AxisIs("Mouse X", 0), AxisIs("Mouse Y", 0)}},
    {"Left button fires",
     true,
     {Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT)},
     {Held("Fire1"), WentDown("Fire1")}},
    {"A click between frames still fires once",
     true,
     {Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)},
     {WentDown("Fire1")}},
    {"Right button is not fire",
     true,
     {Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT)},
     {Held("Fire1", false)}},
    {"Mouse events SDL makes from touches are left to the on-screen controls",
     true,
     {Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
     {Held("Fire1", false)}},

    // Gamepad.
    {"Left stick right strafes and steers",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, kFull)},
     {AxisIs("Horizontal", 1), Steer(1)}},
    {"Left stick pushed away walks forward (SDL's y is down)",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_LEFTY, kFullNegative)},
     {AxisIs("Vertical", 1), Throttle(0)}},
    {"A stick inside its dead zone reads as rest",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 5000), PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 3000)},
     {AxisIs("Horizontal", 0), AxisIs("Vertical", 0), Steer(0)}},
    {"Past the dead zone the stick starts from zero, not from the zone's edge",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 19660)},  // 0.6 of full: (0.6 - 0.2) / 0.8
     {AxisIs("Horizontal", 0.5f)}},
    {"Right stick looks, full deflection at look speed",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, kFull)},
     {AxisIs("Mouse X", 8), AxisIs("Mouse Y", 0)}},
    {"Right stick pulled back looks down",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_RIGHTY, kFull)},
     {AxisIs("Mouse Y", -8)}},
    {"Right trigger is the throttle",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull)},
     {Throttle(1), Brake(0), AxisIs("Vertical", 0)}},
    {"Left trigger half pulled brakes by half past its dead zone",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 16384)},
     {Brake((16384 / 32767.0f - 0.08f) / 0.92f)}},
    {"A jumps and pulls the handbrake",
     false,
     {PadDown(SDL_CONTROLLER_BUTTON_A)},
     {KeyWentDown(KeyCode::Space), Handbrake(true)}},
    {"B interacts, X drops",
     false,
     {PadDown(SDL_CONTROLLER_BUTTON_B), PadDown(SDL_CONTROLLER_BUTTON_X)},
     {Pressed("Interact"), Pressed("Drop")}},
    {"Y enters or leaves the car",
     false,
     {PadDown(SDL_CONTROLLER_BUTTON_Y)},
     {Pressed("EnterCar"), Pressed("ExitCar")}},
    {"Start pauses", false, {PadDown(SDL_CONTROLLER_BUTTON_START)}, {Pressed("Pause")}},
    {"Right shoulder fires",
     false,
     {PadDown(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)},
     {Held("Fire1"), WentDown("Fire1")}},
    {"Left shoulder takes the next weapon",
     false,
     {PadDown(SDL_CONTROLLER_BUTTON_LEFTSHOULDER)},
     {Pressed("Weapon1"), Pressed("Weapon0", false)}},
    {"D-pad down reloads, up turns the tutorial page",
     false,
     {PadDown(SDL_CONTROLLER_BUTTON_DPAD_DOWN), PadDown(SDL_CONTROLLER_BUTTON_DPAD_UP)},
     {KeyWentDown(KeyCode::R), Pressed("TutorialNext")}},

    // Devices together: the strongest input wins.
    {"Keyboard and pad add up",
     false,
     {Down(SDL_SCANCODE_A), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull),
      PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 16384)},
     {Steer(-1), Throttle(1)}},
    {"Two pads add up",
     false,
     {PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull, 3),
      PadAxis(SDL_CONTROLLER_AXIS_LEFTX, kFullNegative, 7)},
     {Throttle(1), Steer(-1)}},
};

INSTANTIATE_TEST_SUITE_P(Bindings, ControlsMappingTest, ::testing::ValuesIn(kMappingCases),
                         [](const ::testing::TestParamInfo<MappingCase>& info) {
                             // Test names may not contain spaces or punctuation, so the label is
                             // cut to its letters and digits: "R reloads" becomes "Rreloads". Two
                             // labels that differ in punctuation alone would give the same name,
                             // which GoogleTest rejects.
                             std::string name;
                             for (const char* p = info.param.label; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                             return name;
                         });

// ---------------------------------------------------------------------------------------------
// Over several frames

TEST_F(ControlsFixture, HeldKeysHoldAcrossFramesAndAutoRepeatPressesNothingNew) {
    Send(Down(SDL_SCANCODE_W));
    Send(Down(SDL_SCANCODE_E));
    // No capture is wanted in this test, so the click isn't spent on grabbing the pointer and
    // counts as fire at once.
    Send(Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    engine.Frame();
    EXPECT_TRUE(Input::GetUiButtonDown("Interact"));
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));

    EXPECT_FALSE(Send(Key(SDL_KEYDOWN, SDL_SCANCODE_E, true))) << "auto-repeat is passed on unused";
    // The second frame gets no new presses. What is read as held must carry over from the first,
    // while the went-down reads must be gone after their one frame.
    engine.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
    EXPECT_FLOAT_EQ(Input::Throttle(), 1);
    EXPECT_FALSE(Input::GetUiButtonDown("Interact")) << "one press per key press";
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));

    Send(Up(SDL_SCANCODE_W));
    Send(Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    engine.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_FLOAT_EQ(Input::Throttle(), 0);
    // The release is an edge as well: it shows in the frame that takes the button-up event.
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));
}

TEST_F(ControlsFixture, FocusLossLetsGoOfEverythingSoNothingDrivesOnAlone) {
    std::vector<bool> grabs;
    // Records the capture changes in order, so the test can also tell that none was reported
    // twice.
    keys->onPointerCaptureChanged = [&](bool c) { grabs.push_back(c); };
    keys->SetPointerCaptured(true);
    // Throttle, steering and fire are each held by two devices: W and the trigger, D and the
    // stick, the mouse button and the shoulder. If focus loss released only one sink's inputs, the
    // other would keep the value standing.
    Send({Down(SDL_SCANCODE_W), Down(SDL_SCANCODE_D), Down(SDL_SCANCODE_SPACE),
          Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull),
          PadAxis(SDL_CONTROLLER_AXIS_LEFTX, kFull), PadDown(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER)});
    engine.Frame();
    ASSERT_FLOAT_EQ(Input::Throttle(), 1);
    ASSERT_TRUE(Input::GetButton("Fire1"));

    Send(FocusLost());
    engine.Frame();
    EXPECT_FLOAT_EQ(Input::Throttle(), 0);
    EXPECT_FLOAT_EQ(Input::Steer(), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 0);
    EXPECT_FALSE(Input::Handbrake());
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetButton("Fire1"));
    // Letting go through focus loss still produces the release edge, so code that waits for the
    // button to come up isn't left hanging.
    EXPECT_TRUE(Input::GetButtonUp("Fire1"));
    EXPECT_FALSE(keys->PointerCaptured()) << "the mouse is handed back";
    EXPECT_EQ(grabs, (std::vector<bool>{true, false}));

    // The key-ups land in another window; the ones that come later change nothing.
    Send(Up(SDL_SCANCODE_W));
    engine.Frame();
    EXPECT_FLOAT_EQ(Input::Throttle(), 0);
}

TEST_F(ControlsFixture, AKeyUpTheGameNeverSawStillReleasesTheKey) {
    // The UI took the key-up (a text field had focus when W came up); the keyboard knows better.
    bool wStillDown = true;
    // Answers yes for other keys, so W alone depends on the flag.
    keys->keyStillDown = [&](KeyCode k) { return k != KeyCode::W || wStillDown; };
    Send(Down(SDL_SCANCODE_W));
    engine.Frame();
    ASSERT_FLOAT_EQ(Input::Throttle(), 1);
    wStillDown = false;
    // No event is sent before this frame. The source itself asks the hook about the key it holds
    // and drops it on a no, so the throttle closes without a key-up.
    engine.Frame();
    EXPECT_FLOAT_EQ(Input::Throttle(), 0);
}

TEST_F(ControlsFixture, EscapeFreesThePointerAndTheNextClickTakesItBackWithoutFiring) {
    std::vector<bool> grabs;
    keys->onPointerCaptureChanged = [&](bool c) { grabs.push_back(c); };
    // Sets the capture and also the wish for it. Escape below takes away the first but leaves the
    // second, and that is what lets the next click grab the pointer again.
    Input::SetPointerCaptured(true);  // the game, on foot
    ASSERT_TRUE(Input::PointerCaptured());

    // Escape works as the event arrives, not at the next frame: the motion sent straight after it
    // already finds the pointer free.
    Send(Down(SDL_SCANCODE_ESCAPE));
    EXPECT_FALSE(Send(Motion(30, 0))) << "motion with the pointer free is left to the UI";
    engine.Frame();
    EXPECT_TRUE(Input::GetUiButtonDown("Pause"));
    EXPECT_FALSE(Input::PointerCaptured());
    EXPECT_TRUE(keys->PointerCaptureWanted());
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 0);

    // This press is used up by the grab. The button is released again before the frame, so the
    // later press is a new one and can fire.
    Send(Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    Send(Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    engine.Frame();
    EXPECT_TRUE(Input::PointerCaptured());
    EXPECT_FALSE(Input::GetButtonDown("Fire1")) << "the click that grabs the mouse is not a shot";

    Send(Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    Send(Motion(-20, 0));
    engine.Frame();
    EXPECT_TRUE(Input::GetButtonDown("Fire1"));
    // -20 counts at the default 0.1.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), -2);

    // Driving: the game frees the pointer, and a click in the view no longer grabs it.
    Input::SetPointerCaptured(false);
    // The button is still down from the shot, so it is released first to make the next click a
    // real press. With the wish withdrawn, that press grabs nothing.
    Send(Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    Send(Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    engine.Frame();
    EXPECT_FALSE(Input::PointerCaptured());
    // The game's capture, Escape, the grabbing click, and the game letting go. A fifth entry would
    // mean that the last click had taken the pointer.
    EXPECT_EQ(grabs, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ControlsFixture, OnFootTheFirstClickInTheViewCapturesAndAPausedGameKeepsThePointer) {
    std::vector<bool> grabs;
    keys->onPointerCaptureChanged = [&](bool c) { grabs.push_back(c); };
    // Unlike SetPointerCaptured(true), this only leaves the wish. The first click in the view then
    // does the grabbing.
    Input::SetPointerCaptureWanted(true);  // on foot, before any ride in the car
    EXPECT_FALSE(Input::PointerCaptured()) << "the wish alone grabs nothing";
    EXPECT_FALSE(Send(Motion(30, 0)));
    Send(Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    Send(Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    engine.Frame();
    EXPECT_TRUE(Input::PointerCaptured());
    EXPECT_FALSE(Input::GetButtonDown("Fire1")) << "the click that grabs the mouse is not a shot";
    Send(Motion(30, 0));
    engine.Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 3);

    // Paused by whatever means (here the clock alone, as the on-screen button does): the pointer
    // is handed back, and clicks on the pause screen don't take it.
    engine.time().timeScale = 0;
    // No input is sent here: the frame itself notices the stopped clock and frees the pointer. The
    // wish outlives the pause, or the click after resuming could not take the pointer back.
    engine.Frame();
    EXPECT_FALSE(Input::PointerCaptured());
    Send(Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    Send(Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    engine.Frame();
    EXPECT_FALSE(Input::PointerCaptured());
    // The clock has to run again, and a frame has to pass, before the click is tried.
    engine.time().timeScale = 1;
    engine.Frame();
    Send(Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    Send(Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT));
    engine.Frame();
    EXPECT_TRUE(Input::PointerCaptured()) << "resumed, a click takes it again";

    // Withdrawing the wish works at once, with no frame between, and also frees a pointer already
    // captured. Setting it to true above changed nothing until a click came.
    Input::SetPointerCaptureWanted(false);  // into the car
    EXPECT_FALSE(Input::PointerCaptured());
    Send(Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT));
    engine.Frame();
    EXPECT_FALSE(Input::PointerCaptured());
    EXPECT_EQ(grabs, (std::vector<bool>{true, false, true, false}));
}

TEST_F(ControlsFixture, LookSensitivityAndInvertedYAreStoredSettings) {
    // The motion is 10 right and 5 down, so the default 0.1 gives x = 1.0 and y = -0.5, and a
    // stored 0.3 gives 3.0 and -1.5. Inversion flips the sign of y and leaves x alone. The values
    // 50 and -0.2 are both replaced by the default, so they give 1.0 and -0.5 again.
    struct Case {
        const char* what;
        bool storeSensitivity;
        float sensitivity;
        int invert;  // -1: not stored
        float expectX, expectY;
    } cases[] = {
        {"nothing stored: the defaults", false, 0, -1, 1.0f, -0.5f},
        {"a stored sensitivity", true, 0.3f, -1, 3.0f, -1.5f},
        {"inverted", true, 0.1f, 1, 1.0f, 0.5f},
        {"inversion stored off", false, 0, 0, 1.0f, -0.5f},
        {"an impossible sensitivity reads as the default", true, 50, -1, 1.0f, -0.5f},
        {"a negative one too", true, -0.2f, -1, 1.0f, -0.5f},
    };
    for (const Case& c : cases) {
        // The preferences outlive a case, so they are wiped first. Otherwise the stored
        // sensitivity of one case would still be there for a later one that stores none.
        PlayerPrefs::DeleteAll();
        if (c.storeSensitivity) PlayerPrefs::SetFloat(KeyboardMouseInputSource::kMouseSensitivityKey, c.sensitivity);
        if (c.invert >= 0) PlayerPrefs::SetInt(KeyboardMouseInputSource::kInvertMouseYKey, c.invert);
        // The source is shared by all the cases and keeps what it last used, so its fields are put
        // back too. Wiping the preferences alone would not undo them.
        keys->mouseSensitivity = KeyboardMouseInputSource::kDefaultMouseSensitivity;
        keys->invertMouseY = false;
        // Capture is taken after the settings are stored and given up at the end of the case, so
        // each case starts with a free pointer and its own settings in place.
        Input::SetPointerCaptured(true);
        Send(Motion(10, 5));  // right and towards the player
        engine.Frame();
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), c.expectX) << c.what;
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), c.expectY) << c.what;
        Input::SetPointerCaptured(false);
    }
}

TEST_F(ControlsFixture, TheSinkPassesOnWhatItDoesNotUse) {
    // What the sink says decides whether sinks after it (and the game) see the event; a UI sink
    // before it does the same to it.
    EXPECT_TRUE(Send(Down(SDL_SCANCODE_W)));
    // The key-up is used because its key-down came this way before. The S below shows the other
    // side: an up with no down on record is passed on.
    EXPECT_TRUE(Send(Up(SDL_SCANCODE_W)));
    EXPECT_TRUE(keySink->OnSdlEvent(Down(SDL_SCANCODE_K))) << "passed through as itself";
    EXPECT_FALSE(keySink->OnSdlEvent(Up(SDL_SCANCODE_S))) << "never went down here";
    EXPECT_FALSE(keySink->OnSdlEvent(Down(SDL_SCANCODE_PRINTSCREEN))) << "no key code for it";
    // Declining pad events is what lets Send carry them on to the pad sink, since it stops at the
    // first sink that uses an event.
    EXPECT_FALSE(keySink->OnSdlEvent(PadDown(SDL_CONTROLLER_BUTTON_A))) << "not a keyboard event";
    EXPECT_TRUE(padSink->OnSdlEvent(PadDown(SDL_CONTROLLER_BUTTON_A)));
}

TEST_F(ControlsFixture, APadThatIsUnpluggedLetsGoOfWhatItHeld) {
    // Pad 4 holds throttle and fire while pad 5 steers, so each value belongs to one pad and it is
    // clear whose input went away.
    Send({PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, kFull, 4),
          PadDown(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 4),
          PadAxis(SDL_CONTROLLER_AXIS_LEFTX, kFullNegative, 5)});
    engine.Frame();
    ASSERT_FLOAT_EQ(Input::Throttle(), 1);
    // No device-added event was sent: a pad counts as connected from the first event that carries
    // its id.
    ASSERT_EQ(pad->connectedCount(), 2);

    Send(PadRemoved(4));
    engine.Frame();
    EXPECT_FLOAT_EQ(Input::Throttle(), 0);
    EXPECT_FALSE(Input::GetButton("Fire1"));
    EXPECT_FLOAT_EQ(Input::Steer(), -1) << "the other pad plays on";
    EXPECT_EQ(pad->connectedCount(), 1);
}

// A held stick turns the view by the time each frame took: half as far in a frame half as long,
// and a stalled frame no further than the longest frame the game runs.
TEST_F(ControlsFixture, AHeldLookStickTurnsByTheFramesTime) {
    // Sent once and then left alone. The stick's position is kept, and each frame works out its
    // own turn from it.
    Send(PadAxis(SDL_CONTROLLER_AXIS_RIGHTX, kFull));
    // 8 in 0.02 s is 400 per second, which gives 4 for 0.01 s and 16 for 0.04 s. A 1 s stall would
    // be 400 but gives 40, so the frame counts as no more than 0.1 s.
    for (const auto& [seconds, turn] : {std::pair{0.02, 8.0f}, {0.01, 4.0f}, {0.04, 16.0f}, {1.0, 40.0f}}) {
        engine.Frame(seconds);
        EXPECT_NEAR(Input::GetAxis("Mouse X"), turn, 1e-4) << seconds << " s frame";
    }
}

TEST_F(ControlsFixture, PadButtonsPressOnceAndTheShoulderCyclesTheWeapons) {
    std::vector<std::string> weapons;
    for (int i = 0; i < 6; ++i) {
        // Down and up both arrive before the frame. Without the up, the next down would be taken
        // as the same press still held and the weapon would not move on.
        Send(PadDown(SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
        Send(PadButton(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_LEFTSHOULDER));
        engine.Frame();
        for (int w = 0; w < 5; ++w)
            if (Input::GetUiButtonDown("Weapon" + std::to_string(w)))
                weapons.push_back("Weapon" + std::to_string(w));
    }
    // The count starts at Weapon0, so the first press gives Weapon1. After Weapon4 it wraps to
    // Weapon0, and the sixth press ends on Weapon1.
    EXPECT_EQ(weapons,
              (std::vector<std::string>{"Weapon1", "Weapon2", "Weapon3", "Weapon4", "Weapon0", "Weapon1"}));

    // The cycle stands at Weapon1 after the six presses, so one step back is Weapon0.
    Send(PadDown(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
    engine.Frame();
    EXPECT_TRUE(Input::GetUiButtonDown("Weapon0")) << "d-pad left goes back one";

    Send(PadDown(SDL_CONTROLLER_BUTTON_B));
    engine.Frame();
    ASSERT_TRUE(Input::GetUiButtonDown("Interact"));
    Send(PadDown(SDL_CONTROLLER_BUTTON_B));  // SDL repeats a held button's state on some pads
    engine.Frame();
    EXPECT_FALSE(Input::GetUiButtonDown("Interact"));
}

// ---------------------------------------------------------------------------------------------
// Bindings and the overlay

TEST(KeyBindingsTest, EveryActionHasAKeyAndNoKeyServesTwo) {
    const KeyBindings b = KeyBindings::Defaults();
    std::set<KeyCode> seen;
    for (std::size_t i = 0; i < kInputActionCount; ++i) {
        const auto action = static_cast<InputAction>(i);
        EXPECT_FALSE(b.KeysFor(action).empty()) << "action " << i;
        for (KeyCode k : b.KeysFor(action)) {
            // insert reports false for a key already in the set, which catches a key shared by two
            // actions and also one listed twice for the same action. The next check looks the key
            // up the other way round, from key to action.
            EXPECT_TRUE(seen.insert(k).second) << "key " << static_cast<int>(k) << " bound twice";
            EXPECT_EQ(b.ActionFor(k), action);
        }
    }
    // Count is one past the last action and doubles as the answer for a key that is bound to
    // nothing.
    EXPECT_EQ(b.ActionFor(KeyCode::K), InputAction::Count);
    EXPECT_EQ(b.KeysLabel(InputAction::MoveForward), "W / Up arrow");
    EXPECT_EQ(b.KeysLabel(InputAction::Fire), "Left mouse button");
}

TEST_F(ControlsFixture, F3ShowsTheFrameTimeFiguresAndTheControlsListNamesIt) {
    ASSERT_FALSE(keys->FrameStatsVisible());
    // Each toggle needs a full press. A second down without the up between would look like a key
    // still held.
    Send({Down(SDL_SCANCODE_F3), Up(SDL_SCANCODE_F3)});
    engine.Frame();
    EXPECT_TRUE(keys->FrameStatsVisible());
    EXPECT_FALSE(keys->KeyBindingsOverlayVisible()) << "each overlay has its own key";
    Send({Down(SDL_SCANCODE_F3), Up(SDL_SCANCODE_F3)});
    engine.Frame();
    EXPECT_FALSE(keys->FrameStatsVisible());

    // Built from the source's own bindings, so the list is checked against what the keys really do
    // in this fixture.
    const auto rows = ControlsReference(keys->bindings());
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const ControlsRow& r) { return r.keyboard == "F3"; }))
        << "the F1 list shows the F3 key";
}

// Every key the game answers shows in the list: each bound action's keys, the touch controls'
// key and the window's fullscreen keys.
TEST(ControlsReferenceTest, TheListNamesEveryKeyTheGameAnswers) {
    const KeyBindings b = KeyBindings::Defaults();
    const auto rows = ControlsReference(b);
    // Looks for the label inside the cell, because a row can join several actions: the Move row
    // holds the labels of all four directions.
    auto listed = [&rows](const std::string& keys) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const ControlsRow& r) { return r.keyboard.find(keys) != std::string::npos; });
    };
    for (std::size_t i = 0; i < kInputActionCount; ++i) {
        const auto action = static_cast<InputAction>(i);
        // An action without keys has no label worth finding, so it isn't required in the list.
        if (b.KeysFor(action).empty()) continue;
        EXPECT_TRUE(listed(b.KeysLabel(action))) << b.KeysLabel(action);
    }
    EXPECT_TRUE(listed("F11"));
    // Compared as a whole cell. A search for the letter inside longer labels could stop at an
    // unrelated row.
    const auto touch = std::find_if(rows.begin(), rows.end(), [](const ControlsRow& r) { return r.keyboard == "T"; });
    ASSERT_NE(touch, rows.end()) << "the touch controls' key";
    EXPECT_NE(touch->action.find("Touch"), std::string::npos);
    // The second argument replaces the touch key. The row is found again by its action, so this
    // proves that the same row now shows Y instead of T.
    const auto moved = ControlsReference(b, KeyCode::Y);
    EXPECT_TRUE(std::any_of(moved.begin(), moved.end(),
                            [&](const ControlsRow& r) { return r.action == touch->action && r.keyboard == "Y"; }))
        << "the touch key shown is the one the touch controls use";
    const auto quests = std::find_if(rows.begin(), rows.end(), [](const ControlsRow& r) { return r.keyboard == "Q"; });
    ASSERT_NE(quests, rows.end()) << "the quest list's key";
    EXPECT_NE(quests->action.find("quest"), std::string::npos);
}

TEST(FrameStatsTest, FiguresCoverTheLastHalfSecondOfFrames) {
    struct Frame {
        double seconds;
        int drawCalls, steps;
    };
    struct Case {
        // The window holds the last half second. Rates and means are taken over the frames inside
        // it, but the draw calls are those of the latest frame, so the stall case expects 22 and
        // not an average. A frame longer than the window leaves no room for others: 2 s alone
        // gives 0.5 fps.
        const char* what;
        std::vector<Frame> frames;
        double fps, meanMs, worstMs, stepsPerFrame;
        int drawCalls;
    } cases[] = {
        {"before any frame", {}, 0, 0, 0, 0, 0},
        {"a steady 50 Hz with a step each", std::vector<Frame>(40, {0.02, 30, 1}), 50, 20, 20, 1, 30},
        {"a 100 Hz display: a physics step every other frame",
         [] {
             // i % 2 gives 0, 1, 0, 1, which averages half a physics step per frame.
             std::vector<Frame> f;
             for (int i = 0; i < 100; ++i) f.push_back({0.01, 40, i % 2});
             return f;
         }(),
         100, 10, 10, 0.5, 40},
        {"one stall among quick frames shows as the longest", [] {
             // Ten frames of 0.01 s, one of 0.1 s and ten more of 0.01 s make 21 frames in 0.3 s:
             // 70 fps and a mean of about 14.3 ms. All of it fits the window, so the 5 steps
             // spread over 21 frames.
             std::vector<Frame> f(10, {0.01, 20, 0});
             f.push_back({0.1, 25, 5});
             f.insert(f.end(), 10, {0.01, 22, 0});
             return f;
         }(), 21 / 0.3, 0.3 / 21 * 1000, 100, 5.0 / 21, 22},
        {"frames older than half a second are forgotten", [] {
             // The 60 quick frames last 0.6 s, longer than the window, so the slow ones before
             // them must have dropped out entirely. One left behind would show as a worst frame of
             // 250 ms.
             std::vector<Frame> f(5, {0.25, 10, 12});
             f.insert(f.end(), 60, {0.01, 11, 1});
             return f;
         }(), 100, 10, 10, 1, 11},
        {"one long frame stands alone", {{0.02, 5, 1}, {2.0, 6, 5}}, 0.5, 2000, 2000, 5, 6},
    };
    for (const Case& c : cases) {
        FrameStats stats;
        for (const Frame& f : c.frames) stats.Add(f.seconds, f.drawCalls, f.steps);
        // The tolerance grows with the expected rate; the added 1e-9 keeps it above zero for the
        // case without frames.
        EXPECT_NEAR(stats.fps(), c.fps, c.fps * 1e-6 + 1e-9) << c.what;
        EXPECT_NEAR(stats.meanFrameMs(), c.meanMs, 1e-6) << c.what;
        EXPECT_NEAR(stats.worstFrameMs(), c.worstMs, 1e-6) << c.what;
        // Where the half second ends between two frames, one more or less may count.
        EXPECT_NEAR(stats.physicsStepsPerFrame(), c.stepsPerFrame, 0.02) << c.what;
        EXPECT_EQ(stats.drawCalls(), c.drawCalls) << c.what;
    }
}

TEST(KeyBindingsTest, RebindingTakesTheKeyFromItsOldAction) {
    KeyBindings b = KeyBindings::Defaults();
    // Bind replaces the action's whole list, drops the repeated Space and the None, and takes
    // Space away from Jump. Jump had no other key, so it is left empty and labelled as unbound.
    b.Bind(InputAction::Interact, {KeyCode::Space, KeyCode::Space, KeyCode::None});
    EXPECT_EQ(b.KeysFor(InputAction::Interact), std::vector<KeyCode>{KeyCode::Space});
    EXPECT_TRUE(b.KeysFor(InputAction::Jump).empty());
    EXPECT_EQ(b.KeysLabel(InputAction::Jump), "unbound");
    EXPECT_EQ(b.ActionFor(KeyCode::E), InputAction::Count) << "E was replaced";
}

TEST_F(ControlsFixture, RebindingChangesWhatTheKeysDoAndWhatTheOverlayShows) {
    KeyBindings b = KeyBindings::Defaults();
    b.Bind(InputAction::Jump, {KeyCode::J});
    // W is down when the bindings change. A key held across the change could end up released under
    // another action than the one it pressed, so the throttle must read 0 afterwards.
    Send(Down(SDL_SCANCODE_W));
    keys->SetBindings(b);  // lets go of W
    Send({Down(SDL_SCANCODE_J), Down(SDL_SCANCODE_SPACE)});
    engine.Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space)) << "J jumps: the game still reads Space";
    EXPECT_TRUE(Input::Handbrake());
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::J)) << "J is the jump now, not a key of its own";
    EXPECT_FLOAT_EQ(Input::Throttle(), 0);

    // Space, bound to nothing now, must not jump as well.
    Send({Up(SDL_SCANCODE_J), Up(SDL_SCANCODE_SPACE)});
    // J and Space are released and a frame is run first, so that the Space read below can't be
    // left over from the jump.
    engine.Frame();
    EXPECT_FALSE(Send(Down(SDL_SCANCODE_SPACE)));
    engine.Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));

    const auto rows = ControlsReference(keys->bindings());
    // Gives an empty row when the action isn't listed, so a missing row fails the comparison
    // instead of dereferencing the end iterator.
    auto row = [&](const std::string& action) {
        auto it =
            std::find_if(rows.begin(), rows.end(), [&](const ControlsRow& r) { return r.action == action; });
        return it == rows.end() ? ControlsRow{} : *it;
    };
    EXPECT_EQ(row("Jump").keyboard, "J");
    // Jump and handbrake share one binding, so moving the jump moves both. The gamepad column
    // stays as it was, because key bindings don't touch the pad.
    EXPECT_EQ(row("Handbrake").keyboard, "J");
    EXPECT_EQ(row("Handbrake").gamepad, "A");
    EXPECT_EQ(row("Move").keyboard, "W / Up arrow, A / Left arrow, S / Down arrow, D / Right arrow");
    EXPECT_EQ(row("Show or hide this list").keyboard, "F1");
}

TEST_F(ControlsFixture, F1AndPadBackToggleTheControlsOverlay) {
    int padToggles = 0;
    pad->onToggleOverlay = [&] { ++padToggles; };
    EXPECT_FALSE(keys->KeyBindingsOverlayVisible());
    // The overlay switches as the event arrives: no frame is run anywhere in this test.
    Send(Down(SDL_SCANCODE_F1));
    EXPECT_TRUE(keys->KeyBindingsOverlayVisible());
    Send(Key(SDL_KEYDOWN, SDL_SCANCODE_F1, true));
    EXPECT_TRUE(keys->KeyBindingsOverlayVisible()) << "holding F1 doesn't flicker it";
    Send(Up(SDL_SCANCODE_F1));
    Send(Down(SDL_SCANCODE_F1));
    EXPECT_FALSE(keys->KeyBindingsOverlayVisible());

    Send(PadDown(SDL_CONTROLLER_BUTTON_BACK));
    // A second down without an up between them, as from a pad that repeats a held button, so the
    // callback must not run again.
    Send(PadDown(SDL_CONTROLLER_BUTTON_BACK));
    EXPECT_EQ(padToggles, 1) << "once per press";
}

// ---------------------------------------------------------------------------------------------
// The conversions themselves

TEST(SdlInputEventsTest, ScancodesAndKeyCodesMapBothWays) {
    // Relies on the keyboard codes coming before Mouse0 in the enum. A key code added there needs
    // a scancode that maps back to it, or this loop fails.
    for (int i = 0; i < static_cast<int>(KeyCode::Mouse0); ++i) {
        const auto key = static_cast<KeyCode>(i);
        if (key == KeyCode::None) continue;
        const SDL_Scancode sc = ScancodeFromKeyCode(key);
        ASSERT_NE(sc, SDL_SCANCODE_UNKNOWN) << "key " << i;
        EXPECT_EQ(KeyCodeFromScancode(sc), key) << "key " << i;
    }
    // A mapping that counted on from Alpha0 along SDL's digit row would be off by one, so both
    // ends of the row are checked.
    EXPECT_EQ(KeyCodeFromScancode(SDL_SCANCODE_0), KeyCode::Alpha0) << "SDL puts 0 after 9";
    EXPECT_EQ(KeyCodeFromScancode(SDL_SCANCODE_9), KeyCode::Alpha9);
    EXPECT_EQ(KeyCodeFromScancode(SDL_SCANCODE_F12), KeyCode::F12);
    EXPECT_EQ(KeyCodeFromScancode(SDL_SCANCODE_PRINTSCREEN), KeyCode::None);
    EXPECT_FALSE(ToInputEvent(Down(SDL_SCANCODE_PRINTSCREEN)));
    EXPECT_EQ(KeyCodeFromMouseButton(SDL_BUTTON_MIDDLE), KeyCode::Mouse2);
    EXPECT_EQ(KeyCodeFromMouseButton(SDL_BUTTON_X1), KeyCode::None);
}

TEST(SdlInputEventsTest, PadAxesReachFullScaleBothWaysAndTriggersNeverGoNegative) {
    auto value = [](SDL_GameControllerAxis a, Sint16 v) { return ToGamepadEvent(PadAxis(a, v))->value; };
    EXPECT_FLOAT_EQ(value(SDL_CONTROLLER_AXIS_LEFTX, kFull), 1);
    // -32768 / 32767 is slightly beyond -1, so dividing alone would not pass: the result has to
    // stop at full scale.
    EXPECT_FLOAT_EQ(value(SDL_CONTROLLER_AXIS_LEFTX, kFullNegative), -1);
    EXPECT_FLOAT_EQ(value(SDL_CONTROLLER_AXIS_TRIGGERLEFT, kFull), 1);
    // A trigger rests at 0 and has no other direction, so a stray negative reading counts as rest.
    EXPECT_FLOAT_EQ(value(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -100), 0);
    EXPECT_FALSE(ToGamepadEvent(PadDown(SDL_CONTROLLER_BUTTON_MISC1))) << "no use in the game";
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    // The event says 2 but is marked as flipped, so the sign is turned round to give what an
    // ordinary wheel would have sent.
    EXPECT_FLOAT_EQ(ToInputEvent(wheel)->dy, -2) << "flipped (natural) scrolling is undone";
}

}  // namespace
