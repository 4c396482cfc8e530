/*
 * Each call to Attack follows the first kind flag that is set: a knife plays an animation on the
 * parent, a blowgun launches at once, and a crossbow runs a coroutine that waits before it
 * launches. Both launches first place a pooled projectile with spawnBullet, which records its body
 * in lastBody, and then push that body with Launch, so the two run in that order.
 */
#include "game/weapons/Weapon.h"

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/Rigidbody.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

namespace torvan {

void Weapon::Attack() {
    if (isKnife) {
        if (Transform* parent = transform()->parent())
            if (auto* a = parent->gameObject()->GetComponent<Animator>()) a->Play("Knife");
    } else if (isBlowGun) {
        spawnBullet();
        Launch();
    } else if (isCrossBow) {
        routine = StartCoroutine(BowRoutine());
    }
}

void Weapon::spawnBullet() {
    const GameObject* templ = bullet.Get();
    const Transform* at = spawnPoint.Get();
    ObjectPool* pool = GameManager::ObjectPool.Get();
    if (!templ || !at || !pool) return;
    GameObject* b = pool->GetObject(templ);
    b->transform()->SetParent(nullptr);
    b->transform()->SetPositionAndRotation(at->position(), at->rotation());
    lastBullet = b;
    lastBody = b->GetComponent<Rigidbody>();
    // Launch adds to the speed the body already has, so motion left from an earlier flight would
    // alter this one.
    if (Rigidbody* body = lastBody.Get()) body->SetVelocity(Vector3::zero());
    b->SetActive(true);
}

void Weapon::Launch() {
    Rigidbody* body = lastBody.Get();
    const Transform* at = spawnPoint.Get();
    if (body && at) body->AddForce(at->forward() * force, ForceMode::VelocityChange);
}

Routine Weapon::BowRoutine() {
    if (auto* a = GetComponent<Animator>()) a->Play("Bow");
    co_await quarterSecond;
    GameObject* nocked = spawnPoint ? spawnPoint->gameObject() : nullptr;
    if (nocked) nocked->SetActive(false);
    spawnBullet();
    Launch();
    co_await quarterSecond;
    if (nocked) nocked->SetActive(true);
}

}  // namespace torvan
