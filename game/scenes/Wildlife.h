#pragma once
// The hunt's scene pieces: the wild animals and where they stand along the road, and the health
// of the player and the car that the animals' bites and the weapons' hits take away.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/math/Vector3.h"
#include "game/scenes/AnimalFigures.h"

namespace torvan {

/// One kind's values, as a scene editor would set them on its animals.
struct AnimalSettings {
    float walkSpeed = 5;  ///< m/s
    float attackDistance = 5;
    float Health = 100;
    float walkRotationSpeed = 100;
    float biteDamage = 25;  ///< boars: before the body part's factor
    float biteDelay = 2;
};

/// The animals' tunable values, from assets/config/animals.json.
struct WildlifeConfig {
    int animalsPerPatch = 12;
    int boarEvery = 3;             ///< every n-th animal along a patch charges; the rest are deer
    float nearestToRoad = 16;      ///< metres from the road's middle to a route's middle, at least
    float farthestFromRoad = 45;   ///< and at most
    float clearOfStart = 80;       ///< no animal this near where the trip begins
    float wakeDistance = 250;      ///< animals further than this from the player are out of play
    AnimalSettings deer{2.5f, 14};
    AnimalSettings boar{4, 9, 120};
};

WildlifeConfig LoadWildlifeConfig();

/// A deer (flees, leaves meat) or a boar (charges and bites), named "Deer" or "Boar", facing
/// +z with its feet at its origin: the physics body, the state machine, the hit receivers
/// (body on the root, head on the skull), a boar's bite on its snout, the gait and the feet's
/// IK. Kills by weapon drop a pooled copy of `meatTemplate`.
GameObject* MakeAnimal(Scene& scene, AnimalKind kind, const AnimalSettings& settings, GameObject* meatTemplate);

/// Stands animals along the road on `patchRoot` (a patch 3000 m long from its origin, the road
/// down its middle), both sides in turn, their routes clear of the patch's props and of
/// `keepClearOf` (world metres: where the player begins). They go on the patch's reset list,
/// so a recycled patch brings its animals back alive, and into its AnimalRange, which keeps
/// the far ones out of play. Returns them.
std::vector<GameObject*> PlaceAnimals(Scene& scene, GameObject* patchRoot, GameObject* meatTemplate,
                                      const Vector3& keepClearOf, const WildlifeConfig& config,
                                      RandomState& random);

/// The player's health with its hit zones (head, body, arms: triggers that only the animals'
/// bites meet), and the car's health with its receiver and the strike that kills animals.
void MakeHealth(Scene& scene, GameObject* player, GameObject* car);

/// Everything of the hunt in one trip: the physics layers, health, and animals on each patch.
void MakeWildlife(Scene& scene, const std::vector<GameObject*>& patches, GameObject* meatTemplate,
                  GameObject* player, GameObject* car);

/// For pictures of the animals: a deer crossing the road 14 m ahead of the player and a boar
/// beyond it, just out of its reach.
void StageHunt(Scene& scene, GameObject* player, GameObject* meatTemplate);

}  // namespace torvan
