#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

namespace torvan {

/// Keyboard and gamepad play of the menu's screens. The arrows (WASD, the left stick) move a
/// focus ring between the buttons of the front-most open screen, Space or Enter (the pad's A)
/// presses the focused one, and Escape (the pad's B or Start) presses that screen's back button.
class MenuNavigator : public Component {
public:
    /// A screen and the button that leaves it. Later entries lie over earlier ones.
    struct Screen {
        Ref<GameObject> root;
        Ref<Button> back;
    };
    std::vector<Screen> screens;
    /// Drawn over the focused button; may be null.
    Ref<GameObject> focusRing;

    void Update() override;

    /// The front-most open screen, or null.
    const Screen* FrontScreen() const;
    /// The buttons that can be pressed on the front-most open screen, in hierarchy order.
    std::vector<Button*> Buttons() const;
    Button* focused() const { return focused_.Get(); }
    /// Moves the focus to the nearest button in a direction (x right, y up), or to the first
    /// one when nothing on this screen has it.
    void Move(int dx, int dy);
    /// Presses the focused button; false when none can be.
    bool Press();
    /// Presses the front screen's back button; false when it has none.
    bool Back();

private:
    void UpdateRing();
    Ref<Button> focused_;
    Ref<GameObject> focusScreen_;
    int heldX_ = 0, heldY_ = 0;
    float repeatAt_ = 0;
};

}  // namespace torvan
