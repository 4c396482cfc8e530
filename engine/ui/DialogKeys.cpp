/*
 * Plays a row of buttons from the keyboard or pad while the component is enabled. Enabling claims
 * the keys from UISystem and focuses the initial button; Update turns the horizontal axis into
 * single focus steps and presses into clicks. Disabling gives the keys back and clears the
 * selection if it is still the focused button.
 */
#include "engine/ui/DialogKeys.h"

#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace torvan {

Button* DialogKeys::focused() const {
    if (focus_ < 0 || focus_ >= static_cast<int>(row.size())) return nullptr;
    return row[static_cast<std::size_t>(focus_)].Get();
}

// Clamps rather than wraps, so a step past either end stays on the end button.
void DialogKeys::Focus(int index) {
    if (row.empty()) return;
    if (index < 0) index = 0;
    if (index >= static_cast<int>(row.size())) index = static_cast<int>(row.size()) - 1;
    focus_ = index;
    Button* b = focused();
    if (!b) return;
    b->Select();
    if (GameObject* r = ring.Get()) {
        r->transform()->SetParent(b->transform(), false);
        if (auto* rt = r->GetComponent<RectTransform>()) rt->Stretch(-8);
        r->SetActive(true);
    }
}

void DialogKeys::OnEnable() {
    // The flag pairs each claim of the keys with one release in OnDisable.
    if (!registered_) {
        UISystem::Get().DialogHasKeys(true);
        registered_ = true;
    }
    Focus(initialFocus);
    // A direction held when the dialog came up moves nothing until it is let go.
    waitForRelease_ = true;
    heldX_ = 0;
}

void DialogKeys::OnDisable() {
    if (registered_) {
        UISystem::Get().DialogHasKeys(false);
        registered_ = false;
    }
    Button* b = focused();
    if (b && UISystem::Get().selected() == b) UISystem::Get().SetSelected(nullptr);
}

void DialogKeys::Update() {
    const float axis = Input::GetAxisRaw("Horizontal");
    const int x = axis > 0.5f ? 1 : axis < -0.5f ? -1 : 0;
    if (waitForRelease_) {
        if (x == 0) waitForRelease_ = false;
    } else if (x != heldX_) {
        // Remembering the direction makes a held stick step once; swinging straight from left to
        // right steps again.
        heldX_ = x;
        if (x != 0) Focus(focus_ + x);
    }
    // Cancel comes first and returns, so one frame can't click both buttons.
    if (Input::ConsumeButtonPress("Pause") || Input::ConsumeButtonPress("Interact")) {
        if (Button* c = cancel.Get()) c->Click();
        return;
    }
    if (Input::GetKeyDown(KeyCode::Space) || Input::ConsumeButtonPress("TutorialNext")) {
        if (Button* b = focused()) b->Click();
    }
}

}  // namespace torvan
