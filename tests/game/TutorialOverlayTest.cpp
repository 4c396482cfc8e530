/*
 * Drives the tutorial overlay through its static SetSkippable and Start calls and reads the result
 * off the component that shows it. A tutorial's name stands for a JSON file in the Tutorials
 * folder of the engine's assets. Next walks through its steps, and going past the last step or
 * closing it adds the name to the finished list. SetSkippable is called before Start and decides
 * whether closing works. Tests on shipped tutorials use the default assets, while those that need
 * odd files write them to a temporary folder and build an engine on it. TextFor is checked apart
 * from the screen, as it depends just on the step, device and bindings passed in.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyBindings.h"
#include "engine/input/ScriptedInputSource.h"
#include "game/trip/TutorialOverlay.h"

using namespace torvan;

namespace {

class TutorialOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        overlayObject = GameObject::Create("TutorialOverlay");
        overlay = overlayObject->AddComponent<TutorialOverlay>();
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
    }
    // Declared first, so it exists before SetUp creates objects and outlives the plain pointers
    // below, which own nothing.
    Engine engine;
    GameObject* overlayObject = nullptr;
    TutorialOverlay* overlay = nullptr;
    ScriptedInputSource* input = nullptr;
};

// Every tutorial the game starts must load from the shipped assets.
TEST_F(TutorialOverlayTest, EveryShippedTutorialLoadsWithTextOnEachStep) {
    // Opened before the first Start, so a complaint from any of the five loads is still there for
    // the check at the end.
    LogCapture log;
    for (const char* name : {"Wanderlands", "Dravo", "Drop", "Interact", "Fire"}) {
        TutorialOverlay::SetSkippable(true);
        TutorialOverlay::Start(name);
        ASSERT_TRUE(overlay->IsShowing()) << name;
        EXPECT_EQ(overlay->CurrentName(), name);
        EXPECT_EQ(overlay->StepIndex(), 0);
        // Calls Next as many times as there are steps. With three steps, the first two calls move
        // to indexes 1 and 2, and the third goes past the end and hides the overlay.
        for (int i = 0; i < overlay->StepCount(); ++i) {
            overlay->Next();
        }
        EXPECT_FALSE(overlay->IsShowing()) << name << " ends after its last step";
    }
    // The list grows over the whole loop, so this also proves that tutorials are recorded once
    // each and in the order they ended.
    EXPECT_EQ(overlay->finished, (std::vector<std::string>{"Wanderlands", "Dravo", "Drop", "Interact", "Fire"}));
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("not shown"), std::string::npos) << line;
}

TEST(TutorialOverlayStepsTest, HighlightsTargetsByPathAndReplacingStepsAdvanceOnTap) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "tut_assets";
    std::filesystem::create_directories(dir / "Tutorials");
    // The first step hands the Next button's job to its target, and the second has no target at
    // all, so the two steps cover both ways of moving on.
    std::ofstream(dir / "Tutorials" / "Path.json") << R"({"tutorial_steps": [
        {"target_obj": "HUD/EnterCarButton", "text": "tap it", "isClickable": true, "isReplacingNextButton": true},
        {"target_obj": "", "text": "done"}]})";
    Engine own(Engine::Options{.assetDir = dir.string()});
    GameObject* o = GameObject::Create("Overlay");
    auto* ov = o->AddComponent<TutorialOverlay>();
    GameObject* b = GameObject::Create("EnterCarButton");
    GameObject* h = GameObject::Create("HUD");
    // The step names its target by path, so the button must hang under HUD before Start for
    // "HUD/EnterCarButton" to lead to it.
    b->transform()->SetParent(h->transform());
    auto& in = InputSystem::Get().CreateSource<ScriptedInputSource>();

    TutorialOverlay::SetSkippable(false);
    TutorialOverlay::Start("Path");
    ASSERT_TRUE(ov->IsShowing());
    EXPECT_EQ(ov->CurrentTarget(), b);
    EXPECT_FALSE(ov->ShowsNextButton());
    EXPECT_FALSE(ov->ShowsCloseButton());

    in.PressUiButton("TutorialNext");  // hidden Next does nothing
    own.Frame();
    EXPECT_EQ(ov->StepIndex(), 0);
    in.PressUiButton("TutorialClose");  // not skippable
    own.Frame();
    EXPECT_TRUE(ov->IsShowing());
    // A press on the highlighted target is the one input that moves this step on, as the two
    // presses before it left the index at 0.
    in.PressUiButton("TutorialTarget");
    own.Frame();
    EXPECT_EQ(ov->StepIndex(), 1);
    // An empty target_obj means no highlight, and the Next button comes back because this step
    // doesn't replace it.
    EXPECT_EQ(ov->CurrentTarget(), nullptr);
    EXPECT_TRUE(ov->ShowsNextButton());
    in.PressUiButton("TutorialNext");
    own.Frame();
    EXPECT_FALSE(ov->IsShowing());
}

TEST_F(TutorialOverlayTest, CloseWorksOnlyWhileSkippableAndAStartReplacesTheShowingOne) {
    TutorialOverlay::SetSkippable(false);
    TutorialOverlay::Start("Wanderlands");
    overlay->Close();
    EXPECT_TRUE(overlay->IsShowing());
    // Moves off the first step, so that index 0 after the second Start shows a real reset and not
    // a value that never changed.
    overlay->Next();
    TutorialOverlay::SetSkippable(true);
    TutorialOverlay::Start("Drop");
    EXPECT_EQ(overlay->CurrentName(), "Drop");
    EXPECT_EQ(overlay->StepIndex(), 0) << "a new start begins at the first step";
    EXPECT_TRUE(overlay->ShowsCloseButton());
    input->PressUiButton("TutorialClose");
    engine.Frame();
    EXPECT_FALSE(overlay->IsShowing());
    EXPECT_EQ(overlay->finished, std::vector<std::string>{"Drop"}) << "the replaced tutorial never finished";
}

TEST_F(TutorialOverlayTest, OpacityFadesInRealTimeEvenWhilePaused) {
    // With the scale at 0 no game time passes, so a fade that counted scaled time would stay at
    // its first value for ever.
    engine.time().timeScale = 0;
    TutorialOverlay::SetSkippable(true);
    TutorialOverlay::Start("Interact");
    engine.Frame();
    EXPECT_GT(overlay->Opacity(), 0.0f);
    engine.Simulate(1.0);
    EXPECT_FLOAT_EQ(overlay->Opacity(), 1.0f);
    // Close works here because the tutorial was started as skippable. The opacity then takes time
    // to fall, so it is read after another second.
    overlay->Close();
    engine.Simulate(1.0);
    EXPECT_FLOAT_EQ(overlay->Opacity(), 0.0f);
}

TEST_F(TutorialOverlayTest, BadFilesShowNothingAndSayWhy) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "tut_bad";
    std::filesystem::create_directories(dir / "Tutorials");
    std::ofstream(dir / "Tutorials" / "Broken.json") << "{ not json";
    std::ofstream(dir / "Tutorials" / "Empty.json") << R"({"tutorial_steps": []})";
    std::ofstream(dir / "Tutorials" / "NoText.json") << R"({"tutorial_steps": [{"target_obj": "X"}]})";
    Engine own(Engine::Options{.assetDir = dir.string()});
    auto* ov = GameObject::Create("Overlay")->AddComponent<TutorialOverlay>();
    // The reason is a piece of the expected log line. "Missing" has no file written for it above,
    // and the other three fail at parsing, at the step list and at a step's text. Steps are
    // numbered from 1 in the message.
    struct Case {
        const char* name;
        const char* reason;
    };
    for (const Case& c : {Case{"Missing", "Tutorials/Missing not shown"}, Case{"Broken", "Tutorials/Broken not shown"},
                          Case{"Empty", "list is empty"}, Case{"NoText", "step 1 has no \"text\""}}) {
        // A new capture for each case, so a message logged for an earlier file can't satisfy a
        // later check.
        LogCapture log;
        TutorialOverlay::Start(c.name);
        EXPECT_FALSE(ov->IsShowing()) << c.name;
        EXPECT_TRUE(log.Contains(c.reason)) << c.name;
    }
}

TEST(TutorialOverlayAbsentTest, StartWithoutAnOverlayDoesNothing) {
    Engine engine;
    TutorialOverlay::SetSkippable(true);
    TutorialOverlay::Start("Wanderlands");  // must not crash
    EXPECT_EQ(TutorialOverlay::Instance.Get(), nullptr);
}

// A step in the words of each kind of control, keys as the player has bound them.
TEST(TutorialTextsTest, EachKindOfControlGetsItsOwnWordsWithTheKeysBound) {
    TutorialOverlay::Step step;
    // The fallback for a device without words of its own; the gamepad case below relies on it.
    step.text = "Use what is in front of you.";
    step.texts[static_cast<std::size_t>(InputDevice::KeyboardMouse)] = "Press {Interact}, or {Fire} to attack.";
    step.texts[static_cast<std::size_t>(InputDevice::Touch)] = "Tap Use.";
    KeyBindings rebound = KeyBindings::Defaults();
    // Interact moves from E to F while Fire keeps its default, so the rebound case changes one
    // word of the sentence.
    rebound.Bind(InputAction::Interact, {KeyCode::F});
    TutorialOverlay::Step unknown;
    // A name that is no action and a brace that never closes both come through unchanged.
    unknown.text = "Press {Nothing} or {Drop";
    struct Case {
        const TutorialOverlay::Step* step;
        InputDevice device;
        KeyBindings bindings;
        std::string expected;
    } cases[] = {
        {&step, InputDevice::KeyboardMouse, KeyBindings::Defaults(), "Press E, or Left mouse button to attack."},
        {&step, InputDevice::KeyboardMouse, rebound, "Press F, or Left mouse button to attack."},
        {&step, InputDevice::Touch, KeyBindings::Defaults(), "Tap Use."},
        {&step, InputDevice::Gamepad, KeyBindings::Defaults(), "Use what is in front of you."},  // no words of its own
        {&unknown, InputDevice::KeyboardMouse, KeyBindings::Defaults(), "Press {Nothing} or {Drop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TutorialOverlay::TextFor(*c.step, c.device, c.bindings), c.expected)
            << static_cast<int>(c.device) << ": " << c.expected;
}

// No "Tap here" at a desktop and no keys under a finger: each shipped page, in the words of each
// kind of control, names only that control's things, and every key it names is bound.
TEST_F(TutorialOverlayTest, ShippedPagesNameOnlyTheControlsOfTheDeviceInUse) {
    // The words are searched for as case-sensitive substrings, which is why both "Tap" and "tap"
    // are listed.
    struct Words {
        InputDevice device;
        std::vector<std::string> foreign;
    } words[] = {
        {InputDevice::KeyboardMouse, {"Tap", "tap", "pedal", "trigger", "stick", "d-pad", "shoulder"}},
        {InputDevice::Gamepad, {"Tap", "tap", "pedal", "click", "mouse", "Press E", "Press F", "Press G"}},
        {InputDevice::Touch, {"click", "mouse", "trigger", "stick", "d-pad", "shoulder", "Press E", "Press F"}},
    };
    const KeyBindings keys = KeyBindings::Defaults();
    for (const char* name : {"Wanderlands", "Dravo", "Drop", "Interact", "Fire"}) {
        TutorialOverlay::SetSkippable(true);
        TutorialOverlay::Start(name);
        ASSERT_TRUE(overlay->IsShowing()) << name;
        // Next runs after the page has been checked for all three devices. Past the last page it
        // hides the overlay, which ends the loop, so CurrentStep is read only while a step is
        // showing.
        for (int page = 0; overlay->IsShowing(); ++page, overlay->Next())
            for (const Words& w : words) {
                const std::string text = TutorialOverlay::TextFor(*overlay->CurrentStep(), w.device, keys);
                SCOPED_TRACE(std::string(name) + " page " + std::to_string(page + 1) + ": " + text);
                // TextFor leaves an unknown name in its braces, so a brace still in the text gives
                // away a misspelt action.
                EXPECT_EQ(text.find('{'), std::string::npos) << "a key name that is no action";
                for (const std::string& foreign : w.foreign) EXPECT_EQ(text.find(foreign), std::string::npos) << foreign;
            }
    }
}

}  // namespace
