/*
 * Lets keys or a pad work the menu's buttons. Update turns the axes into steps for Move, which
 * shifts the focus to a neighbour on the front screen; Press and Back click buttons. The usable
 * buttons are gathered anew each time, so a focused button that gets hidden or disabled drops out
 * by itself. UpdateRing then draws the frame around the focus or hides it.
 */
#include "game/menu/MenuNavigator.h"

#include <cmath>
#include <algorithm>
#include <limits>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace torvan {
namespace {

Vector2 Centre(const Button* b) {
    const Rect r = UiRectOf(b->gameObject());
    return Vector2(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
}

// Exactly half way still counts as rest: 0.5 gives 0 and 0.6 gives 1.
int Step(float axis) { return axis > 0.5f ? 1 : axis < -0.5f ? -1 : 0; }

}  // namespace

// Searched from the back, so a later entry in the list lies in front of an earlier one. The
// pointer leads into that list and is good only while the list is unchanged.
const MenuNavigator::Screen* MenuNavigator::FrontScreen() const {
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (GameObject* root = it->root.Get(); root && root->activeInHierarchy()) return &*it;
    return nullptr;
}

std::vector<Button*> MenuNavigator::Buttons() const {
    std::vector<Button*> out;
    const Screen* front = FrontScreen();
    if (!front) return out;
    for (Button* b : front->root->GetComponentsInChildren<Button>(false))
        if (b->isActiveAndEnabled() && b->IsInteractable()) out.push_back(b);
    return out;
}

void MenuNavigator::Move(int dx, int dy) {
    const std::vector<Button*> buttons = Buttons();
    if (buttons.empty()) return;
    Button* current = focused_.Get();
    const Screen* front = FrontScreen();
    const bool onScreen = current && front && focusScreen_.Get() == front->root.Get() &&
                          std::find(buttons.begin(), buttons.end(), current) != buttons.end();
    // With no valid focus on this screen, the first press only places it on the first button and
    // moves no further.
    if (!onScreen) {
        focused_ = buttons.front();
        focusScreen_ = front ? front->root.Get() : nullptr;
        UpdateRing();
        return;
    }
    const Vector2 from = Centre(current);
    Button* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Button* b : buttons) {
        if (b == current) continue;
        const Vector2 d = Centre(b) - from;
        const float along = d.x * static_cast<float>(dx) + d.y * static_cast<float>(dy);
        // Leaves out buttons behind the focus or level with it.
        if (along <= 1) continue;
        const float across = std::fabs(dx != 0 ? d.y : d.x);
        // Straight ahead wins over a nearer button far off to the side.
        const float score = along + across * 2.5f;
        // A button 100 ahead and 60 aside scores 250 and loses to one 200 straight ahead, which
        // scores 200. On a tie the earlier button stays.
        if (score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    if (best) focused_ = best;
    UpdateRing();
}

// Checks the focus against the current buttons, so one that has since been hidden or disabled is
// not clicked.
bool MenuNavigator::Press() {
    Button* b = focused_.Get();
    const std::vector<Button*> buttons = Buttons();
    if (!b || std::find(buttons.begin(), buttons.end(), b) == buttons.end()) return false;
    b->Click();
    return true;
}

bool MenuNavigator::Back() {
    const Screen* front = FrontScreen();
    Button* back = front ? front->back.Get() : nullptr;
    if (!back || !back->isActiveAndEnabled()) return false;
    back->Click();
    return true;
}

void MenuNavigator::Update() {
    // A dialog over the menu has the keys; the screens beneath wait for it.
    if (UISystem::Get().dialogHasKeys()) return;
    const int x = Step(Input::GetAxisRaw("Horizontal"));
    const int y = Step(Input::GetAxisRaw("Vertical"));
    // Unscaled time keeps the key repeat going while the game's time scale is 0.
    const float now = Time::unscaledTime();
    // A new direction moves at once, and holding it repeats after 0.45 seconds and then every
    // 0.18: a press at 10.0 moves again at about 10.45 and 10.63. On a diagonal the horizontal
    // step wins.
    if (x != heldX_ || y != heldY_) {
        heldX_ = x;
        heldY_ = y;
        if (x != 0 || y != 0) {
            Move(x, y != 0 && x == 0 ? y : 0);
            repeatAt_ = now + 0.45f;
        }
    } else if ((x != 0 || y != 0) && now >= repeatAt_) {
        Move(x, x == 0 ? y : 0);
        repeatAt_ = now + 0.18f;
    }
    if (Input::GetKeyDown(KeyCode::Space) || Input::ConsumeButtonPress("TutorialNext")) {
        // When nothing could be pressed, a move of zero puts the focus on the first button.
        if (!Press()) Move(0, 0);
    }
    if (Input::ConsumeButtonPress("Pause") || Input::ConsumeButtonPress("Interact")) Back();
    // Done again each frame, so the ring follows a button that moves or goes away without any key
    // press.
    UpdateRing();
}

void MenuNavigator::UpdateRing() {
    GameObject* ring = focusRing.Get();
    if (!ring) return;
    Button* b = focused_.Get();
    const std::vector<Button*> buttons = Buttons();
    const bool show = b && std::find(buttons.begin(), buttons.end(), b) != buttons.end();
    if (ring->activeSelf() != show) ring->SetActive(show);
    if (!show) return;
    auto* rt = ring->GetComponent<RectTransform>();
    Transform* parent = ring->transform()->parent();
    if (!rt || !parent) return;
    const Rect target = UiRectOf(b->gameObject());
    const float pad = 8;
    // The ring reaches 8 beyond the button on each side, so a 100 by 40 button gets one of 116 by
    // 56.
    rt->SetRectInParent(UiRectOf(parent->gameObject()),
                        Rect{target.x - pad, target.y - pad, target.width + 2 * pad, target.height + 2 * pad});
}

}  // namespace torvan
