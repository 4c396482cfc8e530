/*
 * Keeps at most one of two control sets active, chosen from the global touch setting and whether
 * the player is driving.
 */
#include "engine/ui/TouchControls.h"

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/UISystem.h"

namespace torvan {

namespace {
void Show(GameObject* set, bool visible) {
    if (set && set->activeSelf() != visible) set->SetActive(visible);
}
}  // namespace

void TouchControls::Update() {
    // Toggled before Refresh, so the flip shows in the same frame.
    if (toggleKey != KeyCode::None && Input::GetKeyDown(toggleKey)) UISystem::Get().ToggleTouchControls();
    Refresh();
}

void TouchControls::Refresh() {
    // The answer overwrites `isDriving`, so a value set by hand lasts only while no callback is
    // given.
    if (drivingWhen) isDriving = drivingWhen();
    const bool visible = UISystem::Get().touchControlsVisible();
    Show(onFoot.Get(), visible && !isDriving);
    Show(driving.Get(), visible && isDriving);
}

}  // namespace torvan
