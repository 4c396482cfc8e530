// Moving the whole Bullet world with the scene when the world origin is shifted.
#include <cassert>

#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsDispatcher.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

void PhysicsWorld::ShiftOrigin(const Vector3& offset, const std::function<void()>& moveTransforms) {
    assert(!stepping_ && "the world cannot move while physics steps");
    // Everything a script moved or switched since the last step is in Bullet first: after the
    // transforms move, every change stamp is new, and only their pose before tells a teleport
    // from the shift.
    Sync();
    moveTransforms();

    const btVector3 d = bullet::ToBt(offset);
    btCollisionObjectArray& objects = world_->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        btTransform pose = o->getWorldTransform();
        pose.setOrigin(pose.getOrigin() - d);
        o->setWorldTransform(pose);
        // A kinematic body's velocity is the difference between the two: moved together, it
        // keeps it.
        btTransform before = o->getInterpolationWorldTransform();
        before.setOrigin(before.getOrigin() - d);
        o->setInterpolationWorldTransform(before);
        // The boxes move as one, so every pair that overlapped still does and keeps its
        // manifold; nothing is woken.
        if (o->getBroadphaseHandle()) world_->updateSingleAabb(o);
    }
    // The next step refreshes contact points from their local ends, but until then a reader of
    // the manifolds should see them where the bodies are.
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            btManifoldPoint& p = m->getContactPoint(j);
            p.m_positionWorldOnA -= d;
            p.m_positionWorldOnB -= d;
        }
    }

    // Bullet now agrees with the moved transforms: none of them is a teleport.
    for (Rigidbody* rb : bodies_)
        if (rb->inWorld_) rb->syncedStamp_ = rb->transform()->changeStamp();
    for (Collider* c : colliders_) c->syncedStamp_ = c->transform()->changeStamp();
}

}  // namespace torvan
