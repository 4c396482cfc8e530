#pragma once
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

namespace torvan {

/// Bullet's dispatcher, except that a pair with a trigger on one side is not tested again while
/// neither side has moved or changed shape since its last test: its manifold still holds exactly
/// what a new test would find. A hose nozzle hanging in its pump would otherwise go through a
/// full box–box test every step to learn that nothing changed.
class PhysicsDispatcher final : public btCollisionDispatcher {
public:
    explicit PhysicsDispatcher(btCollisionConfiguration* config);

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override;

    /// Trigger pairs the last pass left as they were.
    int restingTriggerPairs() const { return restingLastPass_; }

private:
    struct Pose {
        btScalar m[12];  // basis rows and origin, without Bullet's padding lanes
        uint32_t shape;  // the owner's shape revision (a compound's parts move without a new proxy)
        bool operator==(const Pose&) const = default;
    };
    struct Tested {
        uint64_t key;  // the two proxies' ids, lower first
        int64_t pass;  // the last pass that saw the pair
        bool valid;    // poses hold what the manifold was last computed at
        Pose pose0;
        Pose pose1;
    };

    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    void Near(btBroadphasePair& pair, const btDispatcherInfo& info);

    std::vector<Tested> tested_;  // by key
    int64_t pass_ = 0;
    int restingThisPass_ = 0;
    int restingLastPass_ = 0;
};

}  // namespace torvan
