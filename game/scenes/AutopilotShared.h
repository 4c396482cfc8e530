#pragma once
// What the bot's files share: its measures of the body and the car, and the small geometry and
// text helpers both its driving and its walking use.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace torvan::autopilot {

constexpr float kDegPerRad = 57.2957795f;
// Where the body's centre may not go: the car's box plus the body's own radius, half width and
// half length in metres, in the car's frame.
constexpr Vector3 kKeepOut{1.3f, 0, 2.55f};
// How far short of what it reaches for the hand waits before moving in.
constexpr float kStandOff = 0.8f;
// Metres the hand rises per degree of looking up: the hand hangs about 0.69 m in front of the
// eyes, so this holds from level to well up.
constexpr float kHandRisePerDegree = 0.012f;
// The bot's own finger on the screen, apart from the mouse and real fingers.
constexpr int64_t kBotPointer = 7001;

/// Taps `button` the way a finger would, at its middle; false when it is hidden, can't be pressed
/// or something else lies over that spot.
bool TapButton(GameObject* button);
// The gauge level at which the advice line warns.
constexpr float kWarningLevel = 0.15f;
// Litres below which a can counts as empty.
constexpr float kEmptyCan = 0.05f;
// How near the car a pump must be to be walked to, metres, and what a litre there costs.
constexpr float kPumpReach = 12;
constexpr int kLitrePrice = 25;
// Below this many litres in the gasoline can, a station on the way is worth stopping at.
constexpr float kCanLowLitres = 5;
// Litres in a full tank, and in the gasoline can the shop fills; how far a litre goes at cruising
// speed, until the bot has seen it on the gauge.
constexpr float kTankLitres = 10;
constexpr float kMetresPerLitre = 500;
// What the shop's prices read before the bot has seen them, and what an upgrade costs.
constexpr int kCoolantCanPrice = 20;
constexpr int kEngineOilCanPrice = 100;
constexpr int kUpgradePrice = 50;
// What the knife, the cheapest weapon, costs in the shop.
constexpr int kKnifePrice = 200;
// Where the camp goes: off the road on the driver's side, metres in the car's frame, the body
// facing away from the car so the tent falls clear of it.
constexpr Vector3 kCampSpot{-7, 0, 0};
constexpr float kCampFacing = -90;

// The whole number a price label starts with ("25 / litre" is 25); `fallback` when none.
inline int PriceIn(const std::string& label, int fallback) {
    char* end = nullptr;
    const long v = std::strtol(label.c_str(), &end, 10);
    return end != label.c_str() && v >= 0 ? static_cast<int>(v) : fallback;
}

inline GameObject* FindUnder(Transform* root, std::string_view name) {
    if (!root) return nullptr;
    for (int i = 0; i < root->childCount(); ++i) {
        Transform* child = root->GetChild(i);
        if (child->gameObject()->name == name) return child->gameObject();
        if (GameObject* deeper = FindUnder(child, name)) return deeper;
    }
    return nullptr;
}

inline Vector3 Flat(Vector3 v) {
    v.y = 0;
    return v;
}

// Degrees from the car's nose (+z) towards its right (+x).
inline float Heading(const Vector3& direction) { return std::atan2(direction.x, direction.z) * kDegPerRad; }

// A body-relative offset (x right, z forward) turned to a heading, in the car's frame.
inline Vector3 Turned(const Vector3& offset, float yaw) {
    const float r = yaw / kDegPerRad;
    const float c = std::cos(r), s = std::sin(r);
    return Vector3(offset.x * c + offset.z * s, offset.y, -offset.x * s + offset.z * c);
}

inline bool Inside(const Vector3& p, const Vector3& half) {
    return std::abs(p.x) < half.x && std::abs(p.z) < half.z;
}

// Whether the ground segment a-b stays out of the open box |x| < half.x, |z| < half.z
// (running along its edge is fine).
inline bool SegmentClear(const Vector3& a, const Vector3& b, const Vector3& half) {
    float enter = 0, leave = 1;
    const float from[2] = {a.x, a.z}, to[2] = {b.x, b.z}, h[2] = {half.x, half.z};
    for (int i = 0; i < 2; ++i) {
        const float d = to[i] - from[i];
        if (std::abs(d) < 1e-6f) {
            if (std::abs(from[i]) >= h[i]) return true;
            continue;
        }
        float t0 = (-h[i] - from[i]) / d, t1 = (h[i] - from[i]) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter >= leave - 1e-4f;
}

// "Gasoline\n4.0L/10.0L": the litres after the line break.
inline float LitresIn(const std::string& details) {
    const auto br = details.find('\n');
    if (br == std::string::npos) return 0;
    return std::strtof(details.c_str() + br + 1, nullptr);
}

inline bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

inline Vector3 StandOff(const Vector3& hand, const Vector3& approach) { return hand - approach * kStandOff; }

}  // namespace torvan::autopilot
