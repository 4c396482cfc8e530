#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// Makes the on-foot player standing with its feet at `position` (world metres): the object
/// "Player" (tag "Player") with its capsule, Controller and InputManager, and under it the
/// "Spine" bone and the "PlayerCamera" carrying the arms under "Hands" (an Animator and one SetIK
/// per hand, goal LeftHand or RightHand: setting its goalTarget to a grip puts the hand there,
/// turned like the grip, its forward along the fingers), the five weapon slots under
/// "Weapons" (all hidden) and the "pickablesParent" hand point. The body's origin is the
/// capsule's centre, PLAYER_HEIGHT / 2 above the feet.
GameObject* MakePlayer(Scene& scene, const Vector3& position);

/// Capsule height of the on-foot player, metres.
inline constexpr float PLAYER_HEIGHT = 1.8f;

}  // namespace torvan
