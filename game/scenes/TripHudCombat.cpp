// The trip HUD's combat part: what the weapon in hand has left, and its reload button.
#include "game/scenes/TripHudParts.h"
#include "game/weapons/AmmoDisplay.h"

namespace torvan::hud {

void MakeCombatHud(Scene& scene, GameObject* hud) {
    GameObject* combat = Stretched(scene, "CombatHud", hud);
    auto* display = combat->AddComponent<AmmoDisplay>();

    // Beside the fire button, where the thumb that fires finds them.
    GameObject* ammo = Placed(scene, "AmmoPanel", combat, Vector2(1, 0), Vector2(-280, 440), Vector2(220, 70));
    Paint(ammo, kPanel, "rounded", false);
    display->count = Label(Stretched(scene, "AmmoText", ammo, 8), "0 / 0", 38, TextAnchor::MiddleCenter,
                           Color::white(), true);
    display->panel = ammo;

    TouchButton* reload = MakeTouchButton(scene, "ReloadButton", combat, Vector2(1, 0), Vector2(-280, 350),
                                          Vector2(220, 80), "rounded", kControl, "");
    reload->key = KeyCode::R;
    Label(Stretched(scene, "ReloadLabel", reload->gameObject(), 6), "Reload", 36, TextAnchor::MiddleCenter,
          Color::white(), true);
    display->reloadButton = reload->gameObject();

    // Where the shots go, while a weapon is out.
    GameObject* aim = Placed(scene, "Crosshair", combat, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(56, 56));
    Paint(aim, Color(1, 1, 1, 0.7f), "crosshair", false);
    display->crosshair = aim;

    aim->SetActive(false);
    ammo->SetActive(false);
    reload->gameObject()->SetActive(false);
}

}  // namespace torvan::hud
