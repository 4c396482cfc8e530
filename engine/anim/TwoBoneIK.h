#pragma once
#include "engine/math/Vector3.h"

namespace torvan {

class Transform;

/// Analytic IK for a limb of two bones (thigh and shin, upper arm and forearm): bends the
/// middle joint so the end reaches the target, keeping both bone lengths.
class TwoBoneIK {
public:
    /// World positions of the limb's root, middle joint and end.
    struct Chain {
        Vector3 root;
        Vector3 mid;
        Vector3 end;
    };

    struct Goal {
        Vector3 target;
        float weight = 1;  ///< 0 leaves the chain as it is, 1 reaches for the target
        Vector3 hint;      ///< a point on the side the middle joint should bend towards
        float hintWeight = 0;
        /// Bend direction for a straight limb (a bent one keeps bending the way it does).
        Vector3 fallbackBend = Vector3::forward();
    };

    /// The solved chain. The end lands on the (weighted) target when it is within reach; out of
    /// reach the limb points straight at it. The root never moves.
    static Chain Solve(const Chain& chain, const Goal& goal);

    /// Solves for the chain `upper` → `lower` → `end` (a parent chain) and turns `upper` and
    /// `lower` to match. Returns false when the chain is degenerate or the weight is 0.
    static bool Apply(Transform& upper, Transform& lower, Transform& end, const Goal& goal);
};

}  // namespace torvan
