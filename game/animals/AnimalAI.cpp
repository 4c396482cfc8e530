#include "game/animals/AnimalAI.h"

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/animals/AnimalGait.h"
#include "game/animals/DamagePlayer.h"
#include "game/hud/GUIManager.h"
#include "game/player/PlayerHealth.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

namespace torvan {

namespace {

// Below this a route's leg counts as blocked: a fifth of the speed asked for, for a second.
constexpr float kBlockedFraction = 0.2f;
constexpr float kBlockedSeconds = 1;
// How far past the mouth's own reach the target still counts as in reach: most of a bite's
// lunge (0.35 m), so the lunge still reaches while the skull behind the mouth stops short of
// the target and doesn't knock a player on foot back at every bite.
constexpr float kStandOff = 0.3f;

bool PartOf(const Transform* t, const GameObject* target) {
    return t && (t->gameObject() == target || t->IsChildOf(target->transform()));
}

Vector3 Level(Vector3 v) {
    v.y = 0;
    return v;
}

}  // namespace

void AnimalAI::Awake() {
    animator_ = GetComponent<Animator>();
    rigidbody_ = GetComponent<Rigidbody>();
}

void AnimalAI::OnEnable() {
    AIState = EAIState::patrol;
    currentWaypointIndex = 0;
    isPingPong = false;
    attackTimer = 0;
    currentHealth = Health;
    blockedTime_ = 0;
    pressedStep_ = -2;
    bite_ = gameObject()->GetComponentInChildren<DamagePlayer>(true);
    const Vector3 p = transform()->localPosition();
    waypoint[0] = Vector3(p.x, p.y, p.z + walkSpeed);
    waypoint[1] = Vector3(p.x + Random::Range(-OFFSET_X, OFFSET_X), p.y, p.z + walkSpeed + OFFSET_Z);
    waypoint[2] = Vector3(p.x + Random::Range(-OFFSET_X, OFFSET_X), p.y, p.z - OFFSET_Z);
}

void AnimalAI::Start() {
    // The delay as it stands when the animal first starts; later changes don't move it.
    if (!waitAfterDie_) waitAfterDie_ = WaitForSeconds{delayAfterDie};
    // An animal put together in play gets its mouth after this component.
    if (!bite_) bite_ = gameObject()->GetComponentInChildren<DamagePlayer>(true);
}

void AnimalAI::OnCollisionStay(const Collision& collision) {
    if (const GameObject* target = player_.Get(); target && PartOf(collision.transform, target))
        pressedStep_ = Time::State().fixedStepCount;
}

void AnimalAI::FixedUpdate() {
    GameManager* gm = GameManager::Instance.Get();
    GameObject* onFoot = gm ? gm->Player.Get() : nullptr;
    const bool walking = onFoot && onFoot->activeInHierarchy();
    GameObject* target = walking ? onFoot : (gm ? gm->PlayerCar.Get() : nullptr);
    player_ = target;
    if (target && (!playerHealth_ || playerHealth_->gameObject() != target))
        playerHealth_ = target->GetComponent<PlayerHealth>();
    if (!target) playerHealth_ = nullptr;
    normalAttackDistance = walking ? attackDistance : 2 * attackDistance;

    switch (AIState) {
        case EAIState::idle:
            SetVelocity(Vector3::zero());
            PlayAnimation(ANIM_IDLE);
            break;
        case EAIState::patrol: Patrol(); break;
        case EAIState::attack: Attack(); break;
        case EAIState::die:
            SetVelocity(Vector3::zero());
            PlayAnimation(ANIM_DIE);
            break;
    }
}

void AnimalAI::Patrol() {
    GameObject* target = player_.Get();
    playerDistance =
        target ? Vector3::Distance(transform()->position(), target->transform()->position()) : Mathf::Infinity;
    const char* anim = ANIM_WALK;
    moveSpeed = walkSpeed;
    if (AIType == EAIType::attack) {
        const PlayerHealth* health = playerHealth_.Get();
        if (playerDistance <= normalAttackDistance && health && health->CurrentHealth() > 0) {
            AIState = EAIState::attack;
            attackTimer = 0;
        }
    } else if (playerDistance <= normalAttackDistance) {
        moveSpeed = walkSpeed * 1.8f;
        anim = ANIM_RUN;
    }
    animName = anim;
    Move(moveSpeed);
    PlayAnimation(anim);

    Transform* self = transform();
    const float dt = Time::deltaTime();
    tempVect_ = waypoint[static_cast<std::size_t>(Mathf::Clamp(currentWaypointIndex, 0, WAYPOINT_COUNT - 1))];
    const Vector3 local = self->localPosition();
    tempVect_.y = local.y;
    const Vector3 toWaypoint = tempVect_ - local;
    if (toWaypoint.sqrMagnitude() > 1e-8f) {
        targetRotation_ = Quaternion::LookRotation(toWaypoint);
        self->SetLocalRotation(Quaternion::RotateTowards(self->localRotation(), targetRotation_, walkRotationSpeed * dt));
    }
    if (Level(toWaypoint).sqrMagnitude() < 0.5f) {
        ChangeWaypointIndex();
        blockedTime_ = 0;
        return;
    }
    // Something in the way: rather than push against it for ever, make for the next waypoint.
    if (const Rigidbody* body = rigidbody_.Get(); body && moveSpeed > 0) {
        const bool blocked = Level(body->velocity()).magnitude() < moveSpeed * kBlockedFraction;
        blockedTime_ = blocked ? blockedTime_ + dt : 0;
        if (blockedTime_ >= kBlockedSeconds) {
            blockedTime_ = 0;
            ChangeWaypointIndex();
        }
    }
}

void AnimalAI::ChangeWaypointIndex() {
    const int n = WAYPOINT_COUNT;
    if (currentWaypointIndex >= n) return;
    if (isPingPong) {
        --currentWaypointIndex;
        if (currentWaypointIndex <= 0) {
            currentWaypointIndex = 0;
            isPingPong = false;
        }
        return;
    }
    ++currentWaypointIndex;
    if (currentWaypointIndex >= n) {
        if (isLoop) {
            currentWaypointIndex = 0;
        } else {
            // The last waypoint is aimed at once more; being reached already, it is passed at
            // the next arrival test.
            currentWaypointIndex = n - 1;
            isPingPong = true;
        }
    }
}

void AnimalAI::Attack() {
    GameObject* target = player_.Get();
    Transform* self = transform();
    const Vector3 aim = target ? target->transform()->position() : self->position();
    playerDistance = target ? Vector3::Distance(self->position(), aim) : Mathf::Infinity;
    if (AIType == EAIType::attack) {
        if (GameManager::CurrentAttackingAnimal.Get() != gameObject()) GameManager::CurrentAttackingAnimal = gameObject();
        const PlayerHealth* health = playerHealth_.Get();
        if (playerDistance > normalAttackDistance || (health && health->CurrentHealth() <= 0)) {
            AIState = EAIState::patrol;
            attackTimer = 0;
        }
    }
    const float dt = Time::deltaTime();
    const Vector3 toTarget = Level(aim - self->position());
    // Charging on into a target already in reach would shove it: a car at full throttle was
    // pushed backwards and a player on foot along the ground. Once there it only turns and bites.
    if (AtTarget(target))
        HoldGround(toTarget);
    else
        Move(walkSpeed * 1.2f);
    if (toTarget.sqrMagnitude() > 1e-8f) {
        targetRotation_ = Quaternion::LookRotation(toTarget);
        self->SetRotation(Quaternion::Slerp(self->rotation(), targetRotation_, Mathf::Min(1.0f, dt * walkRotationSpeed)));
    }
    attackTimer += dt;
    // Within a hair of the wait counts: seventy-five steps of 0.02 s add up to a shade under 1.5 s.
    if (attackTimer >= attckWaitTime - 1e-4f) {
        attackTimer = 0;
        PlayAnimation(ANIM_ATTACK);
    }
}

void AnimalAI::Move(float speed) {
    SetVelocity(transform()->forward() * speed + Vector3(0, -speed / 5, 0));
}

bool AnimalAI::AtTarget(const GameObject* target) const {
    if (!target) return false;
    // Pressed against it last step (a flank on the car's side, where the mouth can't reach).
    if (pressedStep_ >= Time::State().fixedStepCount - 1) return true;
    const DamagePlayer* bite = bite_.Get();
    if (!bite || !bite->gameObject()->activeInHierarchy()) return false;
    const auto* mouth = bite->GetComponent<SphereCollider>();
    const float reach = (mouth ? mouth->radius : 0) + kStandOff;
    for (const Collider* c :
         Physics::OverlapSphere(bite->transform()->position(), reach, Physics::AllLayers, QueryTriggerInteraction::Collide))
        if (PartOf(c->transform(), target)) return true;
    return false;
}

void AnimalAI::HoldGround(const Vector3& toTarget) {
    // Only the part of its motion toward the target goes: a push from the car, a slide or a
    // fall stays the physics' own. No downward press either: pressed into the ground its grip
    // would hold it like a post against a car pushing it.
    const Rigidbody* body = rigidbody_.Get();
    const Vector3 now = body ? body->velocity() : Vector3::zero();
    Vector3 v = Level(now);
    if (toTarget.sqrMagnitude() > 1e-8f) {
        const Vector3 toward = toTarget.normalized();
        const float advance = Vector3::Dot(v, toward);
        if (advance > 0) v -= toward * advance;
    }
    v.y = Mathf::Min(now.y, 0.0f);
    SetVelocity(v);
}

void AnimalAI::SetVelocity(const Vector3& velocity) {
    move = velocity;
    Rigidbody* body = rigidbody_.Get();
    if (body && body->velocity() != velocity) body->SetVelocity(velocity);
}

void AnimalAI::PlayAnimation(const char* name) {
    Animator* anim = animator_.Get();
    if (anim && !anim->GetCurrentAnimatorStateInfo(0).IsName(name)) anim->Play(name, 0);
}

void AnimalAI::SetHealth(float damage) {
    currentHealth -= damage;
    if (currentHealth <= 0) {
        AIState = EAIState::die;
        DieWithWeapon();
    } else if (AnimalGait* gait = GetComponent<AnimalGait>()) {
        gait->Flinch();
    }
}

void AnimalAI::DieWithWeapon() { RestartDisable(true); }

void AnimalAI::DieWithCar() { RestartDisable(false); }

void AnimalAI::RestartDisable(bool dropMeat) {
    if (disableRoutine_) StopCoroutine(disableRoutine_);
    disableRoutine_ = StartCoroutine(DisableRoutine(dropMeat));
}

Routine AnimalAI::DisableRoutine(bool dropMeat) {
    if (GUIManager* hud = GUIManager::Instance.Get())
        if (GameObject* notice = hud->animalKilled.Get()) {
            // From the start again, so a second kill reads as one.
            notice->SetActive(false);
            notice->SetActive(true);
        }
    if (!waitAfterDie_) waitAfterDie_ = WaitForSeconds{delayAfterDie};
    co_await *waitAfterDie_;
    ObjectPool* pool = GameManager::ObjectPool.Get();
    if (dropMeat && pool)
        if (const GameObject* templ = meatTemplate.Get())
            if (GameObject* meat = pool->GetObject(templ)) {
                meat->transform()->SetPosition(transform()->position());
                meat->SetActive(true);
            }
    gameObject()->SetActive(false);
}

}  // namespace torvan
