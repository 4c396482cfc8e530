/*
 * Each enable starts a timed coroutine that hands the object to GameManager's pool. Until then, a
 * collision can pass damageAmount to the takeDamage component of whatever was hit.
 */
#include "game/trip/ReturnToPool.h"

#include "engine/physics/Collision.h"
#include "game/player/takeDamage.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

namespace torvan {

void ReturnToPool::OnEnable() {
    if (!wait) wait = WaitForSeconds{delay};
    // An object enabled again with a wait still running would otherwise go back on the old
    // schedule.
    if (routine) StopCoroutine(routine);
    routine = StartCoroutine(ReturnLater());
}

Routine ReturnToPool::ReturnLater() {
    co_await *wait;
    if (auto* pool = GameManager::ObjectPool.Get()) pool->ReturnObject(gameObject());
}

void ReturnToPool::OnCollisionEnter(const Collision& collision) {
    if (!canDamage || !collision.gameObject) return;
    GameManager* manager = GameManager::Instance.Get();
    if (manager && collision.gameObject == manager->Player.Get()) return;
    if (auto* receiver = collision.gameObject->GetComponent<takeDamage>()) receiver->HIT(damageAmount);
}

}  // namespace torvan
