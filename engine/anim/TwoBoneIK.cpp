#include "engine/anim/TwoBoneIK.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

namespace torvan {

namespace {

constexpr float kTiny = 1e-5f;
// A knee off the root-to-end line by less than this share of the upper bone counts as straight.
constexpr float kStraight = 1e-3f;

// Any unit vector perpendicular to unit d.
Vector3 AnyPerpendicular(const Vector3& d) {
    Vector3 p = Vector3::Cross(d, Vector3::up());
    if (p.sqrMagnitude() < kTiny) p = Vector3::Cross(d, Vector3::right());
    return p.normalized();
}

}  // namespace

TwoBoneIK::Chain TwoBoneIK::Solve(const Chain& chain, const Goal& goal) {
    const float weight = Mathf::Clamp01(goal.weight);
    if (weight <= 0) return chain;
    const Vector3 a = chain.root;
    const float upperLength = Vector3::Distance(a, chain.mid);
    const float lowerLength = Vector3::Distance(chain.mid, chain.end);
    if (upperLength < kTiny || lowerLength < kTiny) return chain;

    const Vector3 target = Vector3::Lerp(chain.end, goal.target, weight);
    const Vector3 toTarget = target - a;
    const float distance = toTarget.magnitude();
    if (distance < kTiny) return chain;
    const Vector3 d = toTarget / distance;

    // The knee keeps bending the way it bends now: its offset from the root-to-end line, taken
    // over to the root-to-target line. Measuring the offset from the new line instead would fold
    // a straight leg backwards whenever the goal moves forward. A straight limb has no way of
    // its own, so it takes the fallback; a hint then swings the bend by its weight.
    const Vector3 currentLine = (chain.end - a).normalized();
    Vector3 bend = Vector3::ProjectOnPlane(chain.mid - a, currentLine);
    if (currentLine.sqrMagnitude() == 0 || bend.magnitude() < kStraight * upperLength)
        bend = goal.fallbackBend;
    bend = Vector3::ProjectOnPlane(bend, d).normalized();
    const float hintWeight = Mathf::Clamp01(goal.hintWeight);
    if (hintWeight > 0) {
        const Vector3 hintBend = Vector3::ProjectOnPlane(goal.hint - a, d).normalized();
        if (hintBend.sqrMagnitude() > 0) bend = Vector3::Lerp(bend, hintBend, hintWeight);
    }
    if (bend.sqrMagnitude() < kTiny) bend = Vector3::ProjectOnPlane(goal.fallbackBend, d);
    if (bend.sqrMagnitude() < kTiny) bend = AnyPerpendicular(d);
    bend.Normalize();

    Chain out;
    out.root = a;
    const float reach = upperLength + lowerLength;
    if (distance >= reach) {
        out.mid = a + d * upperLength;
        out.end = a + d * reach;
        return out;
    }
    // Too close to fold that far: the end stops where the fully folded limb can get.
    const float r = Mathf::Max(distance, Mathf::Abs(upperLength - lowerLength));
    const float cosAngle = Mathf::Clamp(
        (upperLength * upperLength + r * r - lowerLength * lowerLength) / (2 * upperLength * r), -1.0f, 1.0f);
    const float sinAngle = std::sqrt(Mathf::Max(0.0f, 1 - cosAngle * cosAngle));
    out.mid = a + d * (upperLength * cosAngle) + bend * (upperLength * sinAngle);
    out.end = a + d * r;
    return out;
}

bool TwoBoneIK::Apply(Transform& upper, Transform& lower, Transform& end, const Goal& goal) {
    if (goal.weight <= 0) return false;
    const Chain before{upper.position(), lower.position(), end.position()};
    const Chain solved = Solve(before, goal);
    if (solved.mid == before.mid && solved.end == before.end) return false;
    upper.SetRotation(Quaternion::FromToRotation(before.mid - before.root, solved.mid - solved.root) *
                      upper.rotation());
    const Vector3 mid = lower.position();
    lower.SetRotation(Quaternion::FromToRotation(end.position() - mid, solved.end - mid) * lower.rotation());
    return true;
}

}  // namespace torvan
