#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace torvan {

class Animator;
class DamagePlayer;
class PlayerHealth;
class Rigidbody;

/// Temperament: `none` keeps to its route and runs along it when the player comes close;
/// `attack` charges and attacks.
enum class EAIType { none = 0, attack = 1 };
enum class EAIState { idle = 0, patrol = 1, attack = 2, die = 3 };

/// A wild animal's state machine, stepped every physics step: it walks a three-point route
/// around where it stands, charges (or runs from) the player, and dies from weapons, leaving
/// meat, or under the car. Speeds are metres a second, distances metres, times seconds.
class AnimalAI : public Component {
public:
    static constexpr float OFFSET_X = 8;
    static constexpr float OFFSET_Z = 35;
    static constexpr const char* ANIM_IDLE = "idle";
    static constexpr const char* ANIM_WALK = "walk";
    static constexpr const char* ANIM_RUN = "run";
    static constexpr const char* ANIM_ATTACK = "attack";
    static constexpr const char* ANIM_DIE = "die";
    static constexpr int WAYPOINT_COUNT = 3;

    EAIType AIType = EAIType::none;
    EAIState AIState = EAIState::patrol;
    bool isLoop = false;
    int currentWaypointIndex = 0;
    float walkRotationSpeed = 100;  ///< degrees a second on the route; blend rate a second in a charge
    float walkSpeed = 5;
    float playerDistance = Mathf::Infinity;
    float attackDistance = 5;  ///< reach for noticing the player on foot; the car is noticed at twice it
    float attckWaitTime = 1.5f;
    float attackTimer = 1.5f;
    float delayAfterDie = 2;
    float Health = 100;
    Ref<GameObject> meatTemplate;  ///< dropped on a weapon kill; none: no drop
    float currentHealth = 100;
    float moveSpeed = 0;
    float normalAttackDistance = 5;
    std::string animName;
    std::array<Vector3, WAYPOINT_COUNT> waypoint{};  ///< the route, in the parent's space
    Vector3 move;
    bool isPingPong = false;

    /// Weapon damage, already scaled by the body part hit.
    void SetHealth(float damage);
    void DieWithCar();
    void DieWithWeapon();
    void ChangeWaypointIndex();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void FixedUpdate() override;
    void OnCollisionStay(const Collision& collision) override;

private:
    void Patrol();
    void Attack();
    void Move(float speed);
    /// At the target: no further step toward it, so a bite never turns into a shove.
    void HoldGround(const Vector3& toTarget);
    bool AtTarget(const GameObject* target) const;
    void PlayAnimation(const char* name);
    void SetVelocity(const Vector3& velocity);
    void RestartDisable(bool dropMeat);
    Routine DisableRoutine(bool dropMeat);

    Ref<Animator> animator_;
    Ref<Rigidbody> rigidbody_;
    Quaternion targetRotation_;
    Vector3 tempVect_;
    Ref<GameObject> player_;
    Ref<PlayerHealth> playerHealth_;
    Coroutine disableRoutine_;
    std::optional<WaitForSeconds> waitAfterDie_;
    // A route blocked by something it can't push aside (a rock, the car, the player standing
    // in the way): after a while of barely moving the animal turns to its next waypoint.
    float blockedTime_ = 0;
    Ref<DamagePlayer> bite_;  ///< the mouth, when the animal has one
    // The physics step in which the body last pressed against the current target.
    int64_t pressedStep_ = -2;
};

}  // namespace torvan
