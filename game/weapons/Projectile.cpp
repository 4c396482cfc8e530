#include "game/weapons/Projectile.h"

#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

void Projectile::FixedUpdate() {
    if (!body) body = GetComponent<Rigidbody>();
    Rigidbody* rb = body.Get();
    if (!rb || rb->isKinematic) return;
    const Vector3 v = rb->velocity();
    const float speed = v.magnitude();
    if (speed < 1) return;
    const Vector3 heading = v / speed;
    rb->MoveRotation(Quaternion::LookRotation(heading));
    const float travel = speed * Time::fixedDeltaTime();
    // Slow enough, and the step's own contact test can't miss anything.
    if (travel < radius) return;
    RaycastHit hit;
    if (Physics::SphereCast(rb->position(), radius, heading, hit, travel, Physics::DefaultRaycastLayers,
                            QueryTriggerInteraction::Ignore))
        // A little into it rather than just touching: a contact at no depth at all is dropped,
        // and the bolt would fly on through.
        rb->MovePosition(rb->position() + heading * (hit.distance + radius * 0.5f));
}

}  // namespace torvan
