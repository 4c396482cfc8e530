/*
 * Turns a JSON step list into a running tutorial and moves it forward one step at a time. Start
 * loads and parses the whole list before Show replaces anything, so a bad resource leaves a
 * tutorial already on screen as it was. EnterStep is the one place where a step becomes current
 * and its target is looked up. Update feeds named button presses into the same Next, Close and
 * TapTarget that on-screen buttons call, then moves the opacity towards shown or hidden.
 */
#include "game/trip/TutorialOverlay.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyBindings.h"
#include "engine/math/Mathf.h"

namespace torvan {
namespace {

// The "texts" keys, in InputDevice order.
constexpr std::string_view kControls[] = {"keyboard", "gamepad", "touch"};
// Positions in kControls double as indices into Step::texts, so a device kind added without a key
// here has to stop the build.
static_assert(std::size(kControls) == kInputDeviceCount);

// The actions a tutorial can name a key for.
constexpr std::pair<std::string_view, InputAction> kActionNames[] = {
    {"MoveForward", InputAction::MoveForward}, {"MoveBack", InputAction::MoveBack},
    {"MoveLeft", InputAction::MoveLeft},       {"MoveRight", InputAction::MoveRight},
    {"Fire", InputAction::Fire},               {"Jump", InputAction::Jump},
    {"Reload", InputAction::Reload},           {"Interact", InputAction::Interact},
    {"Drop", InputAction::Drop},               {"EnterExitCar", InputAction::EnterExitCar},
    {"Pause", InputAction::Pause},             {"Weapon1", InputAction::Weapon1},
    {"Weapon2", InputAction::Weapon2},         {"Weapon3", InputAction::Weapon3},
    {"Weapon4", InputAction::Weapon4},         {"Weapon5", InputAction::Weapon5},
    {"TutorialNext", InputAction::TutorialNext},
};

// Reads a step list, or says in a few words what is wrong with it.
Result<std::vector<TutorialOverlay::Step>> ParseSteps(const nlohmann::json& j) {
    using R = Result<std::vector<TutorialOverlay::Step>>;
    if (!j.is_object()) return R::Fail("it is not a JSON object");
    auto it = j.find("tutorial_steps");
    if (it == j.end() || !it->is_array()) return R::Fail("it has no \"tutorial_steps\" list");
    // Show enters step 0 without checking the count, so an empty list must be stopped here.
    if (it->empty()) return R::Fail("its \"tutorial_steps\" list is empty");
    std::vector<TutorialOverlay::Step> steps;
    int n = 0;
    for (const auto& s : *it) {
        ++n;
        const std::string where = "step " + std::to_string(n);
        if (!s.is_object()) return R::Fail(where + " is not an object");
        TutorialOverlay::Step step;
        auto text = s.find("text");
        if (text == s.end() || !text->is_string()) return R::Fail(where + " has no \"text\"");
        step.text = text->get<std::string>();
        // An absent target leaves the string empty, which EnterStep takes as no highlight wanted,
        // without a warning.
        if (auto t = s.find("target_obj"); t != s.end()) {
            if (!t->is_string()) return R::Fail(where + " has a \"target_obj\" that is not text");
            step.target_obj = t->get<std::string>();
        }
        if (auto t = s.find("texts"); t != s.end()) {
            if (!t->is_object()) return R::Fail(where + " has \"texts\" that are not an object");
            for (const auto& [control, words] : t->items()) {
                // The position of the key is the slot its words go to: "gamepad" is at 1, so they
                // land in texts[1]. An unknown key rejects the whole list.
                const auto at = std::find(std::begin(kControls), std::end(kControls), control);
                if (at == std::end(kControls))
                    return R::Fail(where + " has \"texts\" for \"" + control + "\", which is no kind of control");
                if (!words.is_string()) return R::Fail(where + " has \"texts\" for " + control + " that are not text");
                step.texts[static_cast<std::size_t>(at - std::begin(kControls))] = words.get<std::string>();
            }
        }
        // Both flags are optional and stay false when absent. The member pointers let one loop
        // body check and store either.
        for (auto [key, field] : {std::pair{"isClickable", &TutorialOverlay::Step::isClickable},
                                  std::pair{"isReplacingNextButton", &TutorialOverlay::Step::isReplacingNextButton}}) {
            if (auto f = s.find(key); f != s.end()) {
                if (!f->is_boolean()) return R::Fail(where + " has a \"" + key + "\" that is not true or false");
                step.*field = f->get<bool>();
            }
        }
        steps.push_back(std::move(step));
    }
    return R::Ok(std::move(steps));
}

// Targets are often buttons that are hidden until the moment the step is about (the interact
// button shows only once the hand is at something), so hidden objects count too; the view
// highlights a target only while it is on screen.
GameObject* FindRoot(const std::string& name) {
    // Asked first so that a hidden object of the same name, which the scan below could meet
    // earlier, does not win.
    if (GameObject* active = GameObject::Find(name)) return active;
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    for (const auto& o : engine->objects())
        if (Engine::Playable(o.get()) && o->name == name) return o.get();
    return nullptr;
}

GameObject* FindTarget(const std::string& path) {
    if (path.empty()) return nullptr;
    const auto slash = path.find('/');
    // Only the first segment is searched for in the scene; the rest is a path below it.
    // "Menu/Panel/Next" finds "Menu", then "Panel/Next" under it. Without a slash the whole string
    // is the name. If several objects share the root's name, only the one found is looked into.
    GameObject* root = FindRoot(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    Transform* t = root->transform()->Find(path.substr(slash + 1));
    return t ? t->gameObject() : nullptr;
}

}  // namespace

std::string TutorialOverlay::TextFor(const Step& step, InputDevice device, const KeyBindings& bindings) {
    const std::string& words = step.texts[static_cast<std::size_t>(device)];
    const std::string& source = words.empty() ? step.text : words;
    std::string out;
    out.reserve(source.size());
    std::size_t at = 0;
    while (at < source.size()) {
        const std::size_t open = source.find('{', at);
        // The first '}' after the '{' closes the placeholder. With either brace missing the loop
        // ends, and the remaining text is copied unchanged after it.
        const std::size_t close = open == std::string::npos ? open : source.find('}', open);
        if (close == std::string::npos) break;
        out.append(source, at, open - at);
        const std::string_view name(source.data() + open + 1, close - open - 1);
        const auto* known = std::find_if(std::begin(kActionNames), std::end(kActionNames),
                                         [name](const auto& entry) { return entry.first == name; });
        const std::vector<KeyCode>* keys = known != std::end(kActionNames) ? &bindings.KeysFor(known->second) : nullptr;
        // An action with no key bound keeps its placeholder, just like an unknown name. With
        // Interact bound first to E, "Press {Interact}" becomes "Press E"; with nothing bound it
        // stays "Press {Interact}".
        if (keys && !keys->empty())
            out.append(KeyBindings::KeyName(keys->front()));
        else
            out.append(source, open, close - open + 1);
        at = close + 1;
    }
    out.append(source, at, std::string::npos);
    return out;
}

// The flag is static: it can be set before an overlay exists, applies at once to a tutorial
// already showing, and carries over to later ones until set again.
void TutorialOverlay::SetSkippable(bool skippable) { skippable_ = skippable; }

void TutorialOverlay::Start(const std::string& name) {
    TutorialOverlay* overlay = Instance.Get();
    if (!overlay) return;
    const std::string resource = "Tutorials/" + name;
    auto json = Resources::LoadJson(resource);
    if (!json) {
        Log::Error("Tutorial " + resource + " not shown: " + json.error());
        return;
    }
    auto steps = ParseSteps(json.value());
    if (!steps) {
        Log::Error("Tutorial " + resource + " not shown: " + steps.error());
        return;
    }
    overlay->Show(name, std::move(steps.value()));
}

void TutorialOverlay::Awake() { Instance = this; }

void TutorialOverlay::OnDestroy() {
    // Another overlay may have taken Instance in its own Awake; clearing it regardless would
    // disconnect that one.
    if (Instance.Get() == this) Instance = nullptr;
}

// Needs at least one step. A tutorial replaced while showing is not added to finished, since End
// does not run for it.
void TutorialOverlay::Show(std::string name, std::vector<Step> steps) {
    name_ = std::move(name);
    steps_ = std::move(steps);
    showing_ = true;
    EnterStep(0);
}

// The index must lie within steps_. The target is looked up once, on entry, so an object created
// later during the step is not picked up. A target that is not found only logs a warning, and the
// step still shows.
void TutorialOverlay::EnterStep(int index) {
    step_ = index;
    const Step& s = steps_[static_cast<std::size_t>(index)];
    target_ = FindTarget(s.target_obj);
    if (!s.target_obj.empty() && !target_)
        Log::Warning("Tutorial " + name_ + " step " + std::to_string(index + 1) + ": no object '" + s.target_obj +
                     "' to highlight");
}

// End leaves steps_ and step_ as they were, so showing_ alone decides whether there is a current
// step. The pointer refers into steps_ and must not be kept across a Show.
const TutorialOverlay::Step* TutorialOverlay::CurrentStep() const {
    return showing_ ? &steps_[static_cast<std::size_t>(step_)] : nullptr;
}

bool TutorialOverlay::ShowsNextButton() const {
    const Step* s = CurrentStep();
    return s && !s->isReplacingNextButton;
}

void TutorialOverlay::Next() {
    if (!showing_) return;
    // With three steps, Next goes from index 1 to 2, and from 2 it ends the tutorial, skippable or
    // not.
    if (step_ + 1 < StepCount())
        EnterStep(step_ + 1);
    else
        End();
}

void TutorialOverlay::Close() {
    if (showing_ && skippable_) End();
}

// Steps that keep their Next button ignore taps on the target here.
void TutorialOverlay::TapTarget() {
    const Step* s = CurrentStep();
    if (s && s->isReplacingNextButton) Next();
}

// Both finishing and closing come through here, so finished does not tell them apart. Opacity is
// still falling afterwards, while CurrentStep and CurrentTarget already give null.
void TutorialOverlay::End() {
    showing_ = false;
    finished.push_back(name_);
    target_ = nullptr;
}

void TutorialOverlay::Update() {
    InputSystem& input = InputSystem::Get();  // one search for the three presses
    // The press is consumed before the check, so one made while Next is hidden is used up rather
    // than left for a later step. Next itself does not look at isReplacingNextButton, hence the
    // check here.
    if (input.ConsumeButtonPress("TutorialNext") && ShowsNextButton()) Next();
    if (input.ConsumeButtonPress("TutorialClose")) Close();
    if (input.ConsumeButtonPress("TutorialTarget")) TapTarget();
    // Real time: the overlay also shows while the game is paused.
    const float step = fadeSeconds > 0 ? Time::unscaledDeltaTime() / fadeSeconds : 1.0f;
    // With the default 0.25 s, a 0.05 s frame moves the opacity by 0.2, so a full fade takes five
    // such frames. A fadeSeconds of zero or less switches it in one.
    opacity_ = Mathf::MoveTowards(opacity_, showing_ ? 1.0f : 0.0f, step);
}

}  // namespace torvan
