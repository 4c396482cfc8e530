#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace torvan {

class Rigidbody;
class Transform;

/// The simple weapon of scenes whose buttons call it directly (FPSWeaponsController): a knife
/// swing, a blown dart, or a crossbow bolt after a quarter-second draw.
class Weapon : public Component {
public:
    float force = 20;  ///< launch speed of a projectile, m/s
    Ref<GameObject> bullet;     ///< projectile template, taken from the trip's pool
    Ref<Transform> spawnPoint;  ///< where projectiles start, facing their way
    bool isKnife = false, isBlowGun = false, isCrossBow = false, isShotGun = false, isRifle = false;

    void Attack();
    GameObject* LastProjectile() const { return lastBullet.Get(); }

private:
    void spawnBullet();
    void Launch();
    Routine BowRoutine();

    Ref<GameObject> lastBullet;
    Ref<Rigidbody> lastBody;
    Coroutine routine;
    WaitForSeconds quarterSecond{0.25f};
};

}  // namespace torvan
