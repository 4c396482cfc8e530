#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class Text;
class weaponCotroller;

/// The HUD's ammunition: the magazine and the reserve of the weapon in hand, and the reload
/// button, shown while a weapon that takes rounds is out; a blade, empty hands or the car show
/// neither.
class AmmoDisplay : public Component {
public:
    Ref<GameObject> panel;
    Ref<Text> count;  ///< "magazine / reserve"; "Reloading" while a reload runs
    Ref<GameObject> reloadButton;
    Ref<GameObject> crosshair;  ///< shown with any weapon out, the knife too

    void LateUpdate() override;

    /// The on-foot player's weapon while it is out, else none.
    static weaponCotroller* WeaponInHand();
};

}  // namespace torvan
