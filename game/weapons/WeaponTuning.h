#pragma once
#include <array>
#include <string>

namespace torvan {

class weaponCotroller;

/// One weapon's tuning, as assets/config/weapons.json gives it.
struct WeaponTuning {
    std::string key;  ///< "knife", "blowgun", "crossbow", "shotgun", "rifle"
    float damageAmount = 0;
    float fireRate = 20;
    float raycastDistance = 50;
    float force = 80;
    int magazine = 30;
    int mags = 3;
    int pellets = 1;
    float spread = 0;
    float reloadAnimationTime = 2.5f;
    bool melee = false;
    bool projectile = false;
    bool bow = false;
    float projectileDamage = 0;
    float projectileDelay = 3;
    float projectileMass = 0.05f;
    float recoilKick = 0.04f;
    float recoilPitch = 5;
    float recoilRecovery = 10;
    std::string fireSound = "Shot";
    std::string reloadSound;
    std::string bowSound;
    float firePitch = 1;
};

/// The five weapons in weapon-index order. A missing file or weapon keeps playable built-in
/// values; a bad field keeps its default, and each problem is logged once, naming the field.
std::array<WeaponTuning, 5> LoadWeaponTunings();

/// Gives a weapon the tuning's values and sounds (projectile values belong to its projectile).
void ApplySpec(const WeaponTuning& tuning, weaponCotroller& weapon);

}  // namespace torvan
