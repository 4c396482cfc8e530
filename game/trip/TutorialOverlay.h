#pragma once
#include <array>
#include <string>
#include <vector>

#include "engine/input/InputDevice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class KeyBindings;

/// The trip's one tutorial overlay: dims the screen, highlights a named scene object and shows
/// a popup with Next (and close, while skippable), one step at a time. Tutorials are text
/// resources "Tutorials/<name>" holding {"tutorial_steps": [{target_obj, text, isClickable,
/// isReplacingNextButton}, …]}. A step may also say itself in the words of each kind of control,
/// "texts": {"keyboard": …, "gamepad": …, "touch": …}, where "{Interact}" names the key bound to
/// that action; `text` stands in for a control a step has no words for. Callers go through the
/// static operations, which do nothing while the scene has no overlay.
class TutorialOverlay : public Component {
public:
    struct Step {
        std::string target_obj;  ///< name or hierarchy path ("Root/Child"); empty: no highlight
        std::string text;
        bool isClickable = false;            ///< a tap on the target reaches it
        bool isReplacingNextButton = false;  ///< Next is hidden; tapping the target advances
        /// The step for each kind of control, by InputDevice; empty: `text`.
        std::array<std::string, kInputDeviceCount> texts;
    };

    /// What `step` says to a player on `device`, each "{Action}" replaced by the first key
    /// `bindings` give that action (a name that is no action stays as written).
    static std::string TextFor(const Step& step, InputDevice device, const KeyBindings& bindings);

    static inline Ref<TutorialOverlay> Instance;

    /// While set, the popup offers a close button. Set just before each start.
    static void SetSkippable(bool skippable);
    static bool Skippable() { return skippable_; }
    /// Loads and shows the named tutorial from its first step, replacing one already showing.
    /// A missing or malformed file logs one line naming it and shows nothing.
    static void Start(const std::string& name);

    // On-screen buttons, also pressed by name through the input layer ("TutorialNext",
    // "TutorialClose", "TutorialTarget").
    void Next();
    void Close();
    /// The player tapped the highlighted object.
    void TapTarget();

    bool IsShowing() const { return showing_; }
    const std::string& CurrentName() const { return name_; }
    int StepIndex() const { return step_; }
    int StepCount() const { return static_cast<int>(steps_.size()); }
    const Step* CurrentStep() const;
    /// The highlighted object of the current step, null when none or not found.
    GameObject* CurrentTarget() const { return target_.Get(); }
    bool ShowsNextButton() const;
    bool ShowsCloseButton() const { return showing_ && skippable_; }
    /// 0..1, for the window's dimming and popup; fades over `fadeSeconds` of real time.
    float Opacity() const { return opacity_; }

    float fadeSeconds = 0.25f;
    /// Tutorials finished or closed, by name, in order (the autopilot and tests read it).
    std::vector<std::string> finished;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Show(std::string name, std::vector<Step> steps);
    void EnterStep(int index);
    void End();

    static inline bool skippable_ = false;
    bool showing_ = false;
    std::string name_;
    std::vector<Step> steps_;
    int step_ = -1;
    Ref<GameObject> target_;
    float opacity_ = 0;
};

}  // namespace torvan
