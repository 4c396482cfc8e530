#pragma once
// Keyboard and pad play of a small dialog: while the object it sits on is up, left and right
// (the arrows, A/D, the stick) move the focus along its row of buttons, Space or Enter (the
// pad's A) presses the focused one, and Escape (the pad's B or Start) presses `cancel`. The
// dialog has the keys to itself meanwhile: navigators of the screens beneath stand down (see
// UISystem::dialogHasKeys).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace torvan {

class DialogKeys final : public Component {
public:
    /// The buttons, left to right.
    std::vector<Ref<Button>> row;
    /// Pressed by Escape; may be null (Escape then does nothing).
    Ref<Button> cancel;
    /// The button in focus when the dialog comes up.
    int initialFocus = 0;
    /// An outline laid over the focused button (made a child of it); may be null.
    Ref<GameObject> ring;

    Button* focused() const;
    int focusIndex() const { return focus_; }
    void Focus(int index);

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    int focus_ = 0;
    int heldX_ = 0;
    bool waitForRelease_ = false;
    bool registered_ = false;
};

}  // namespace torvan
