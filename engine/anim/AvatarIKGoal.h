#pragma once

namespace torvan {

/// The limb ends an IK pass can place. The numbers are the ones scene data stores.
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

/// The middle joints that steer which way a limb bends; each goes with the goal of the same number.
enum class AvatarIKHint { LeftKnee = 0, RightKnee = 1, LeftElbow = 2, RightElbow = 3 };

inline constexpr int kAvatarIKGoalCount = 4;

}  // namespace torvan
