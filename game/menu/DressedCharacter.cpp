/*
 * Each time it is enabled, passes the four stored outfit indexes to the menu's show methods;
 * without a menu it does nothing.
 */
#include "game/menu/DressedCharacter.h"

#include "engine/prefs/PlayerPrefs.h"
#include "game/menu/MainMenu.h"

namespace torvan {

void DressedCharacter::OnEnable() {
    MainMenu* m = menu.Get();
    if (!m) return;
    m->HairActive(PlayerPrefs::GetInt("Hair"));
    m->ClothActive(PlayerPrefs::GetInt("Cloth"));
    m->EyesActive(PlayerPrefs::GetInt("Eyes"));
    m->DiperActive(PlayerPrefs::GetInt("Diper"));
}

}  // namespace torvan
