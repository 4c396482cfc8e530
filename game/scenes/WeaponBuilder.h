#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace torvan {

/// Puts the five first-person weapons into the body's weapon slots (knife, blowgun, crossbow,
/// shotgun, rifle), each as its slot's first child carrying its weaponCotroller, its
/// InputManager and an Animator, tuned from assets/config/weapons.json. Under each weapon's
/// "Model" sit the named grips the hands are pulled to: "RightGrip", and "LeftGrip" on the
/// two-handed ones; a weapon taken out hands them to the SetIKs on `hands` (one per hand, told
/// apart by their goal). Makes the templates the weapons use: the impact effect, the dart and the
/// bolt.
void MakeWeapons(Scene& scene, const std::vector<Ref<GameObject>>& slots, GameObject* hands);

/// For pictures of the first-person view: once the trip has started the player takes the rifle,
/// turns off the road to a deer, and fires at the ground in front of it with the muzzle lit in
/// every frame.
void StageAiming(Scene& scene, GameObject* player, GameObject* stage);

}  // namespace torvan
