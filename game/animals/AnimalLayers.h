#pragma once
// The physics layers of the hunt. Animals have a layer of their own so their feet's ground rays
// look past their own bodies; the player's hit zones and the animals' mouths are triggers that
// only meet each other (and a mouth the car), so neither costs a contact with anything else
// and no animal bites another.
namespace torvan::animal_layers {

inline constexpr int Animal = 9;
inline constexpr int HitZone = 10;
inline constexpr int Bite = 11;

/// Names the layers and sets which pairs meet, in the current engine's physics world.
void Configure();

/// What an animal's feet stand on: everything but animals, hit zones and mouths.
int GroundMask();

}  // namespace torvan::animal_layers
