#pragma once

namespace torvan {

/// The bones of a humanoid rig an animator can be told about. The numbers are the ones scene data
/// stores; the finger bones (24..53) are not used by the game and have no names here.
enum class HumanBodyBones {
    Hips = 0,
    LeftUpperLeg = 1,
    RightUpperLeg = 2,
    LeftLowerLeg = 3,
    RightLowerLeg = 4,
    LeftFoot = 5,
    RightFoot = 6,
    Spine = 7,
    Chest = 8,
    Neck = 9,
    Head = 10,
    LeftShoulder = 11,
    RightShoulder = 12,
    LeftUpperArm = 13,
    RightUpperArm = 14,
    LeftLowerArm = 15,
    RightLowerArm = 16,
    LeftHand = 17,
    RightHand = 18,
    LeftToes = 19,
    RightToes = 20,
    LeftEye = 21,
    RightEye = 22,
    Jaw = 23,
    UpperChest = 54,
    LastBone = 55,
};

inline constexpr int kHumanBoneCount = static_cast<int>(HumanBodyBones::LastBone);

}  // namespace torvan
