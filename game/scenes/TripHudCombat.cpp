// The trip HUD's combat part: what the weapon in hand has left, and its reload button.
#include "game/scenes/TripHudParts.h"
#include "game/weapons/AmmoDisplay.h"

namespace torvan::hud {

void MakeCombatHud(Scene& scene, const HudRegions& regions) {
    GameObject* combat = Stretched(scene, "CombatHud", regions.effects);
    auto* display = combat->AddComponent<AmmoDisplay>();

    // Just above the weapon bar, by the weapon they are about.
    GameObject* ammo = InRegion(scene, regions.weaponInfo, "AmmoPanel", Vector2(180, 64));
    Paint(ammo, kPanel, "rounded", false);
    display->count = Label(Stretched(scene, "AmmoText", ammo, 8), "0 / 0", 38, TextAnchor::MiddleCenter,
                           Color::white(), true);
    display->panel = ammo;

    TouchButton* reload = MakeTouchButton(scene, "ReloadButton", regions.weaponInfo, Vector2(1, 0), Vector2(0, 0),
                                          Vector2(180, 64), "rounded", kPanel, "");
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
