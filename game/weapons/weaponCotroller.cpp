#include "game/weapons/weaponCotroller.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/player/Controller.h"
#include "game/player/InputManager.h"
#include "game/player/takeDamage.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

namespace torvan {

takeDamage* weaponCotroller::LastHit() const { return takeDmg.Get(); }

void weaponCotroller::Start() {
    animator = GetComponent<Animator>();
    inputManager = GetComponent<InputManager>();
    if (Animator* a = animator.Get()) a->SetInteger("Movement", 0);
    magazineTamp = magazine;
    amo = magazine * mags;
    fireAudioSource = fireAudioClip ? spawnAudioSource(fireAudioClip) : nullptr;
    reloadAudioSource = reloadAudioClip ? spawnAudioSource(reloadAudioClip) : nullptr;
    walkAudioSource = walkingAudioClip ? spawnAudioSource(walkingAudioClip) : nullptr;
    landAudioSource = landAudioClip ? spawnAudioSource(landAudioClip) : nullptr;
    bowAudioSource = bowAudioClip ? spawnAudioSource(bowAudioClip) : nullptr;
    if (AudioSource* s = fireAudioSource.Get()) s->pitch = firePitch;
}

AudioSource* weaponCotroller::spawnAudioSource(std::shared_ptr<AudioClip> clip) {
    auto* source = gameObject()->AddComponent<AudioSource>();
    source->clip = std::move(clip);
    source->loop = false;
    source->playOnAwake = false;
    return source;
}

void weaponCotroller::Update() {
    const double now = Time::State().time;
    Animator* a = animator.Get();
    if (now >= readyToFire && a) {
        a->SetInteger("Fire", -1);
        const InputManager* input = inputManager.Get();
        const bool moving = input && (input->vertical != 0 || input->horizontal != 0);
        a->SetInteger("Movement", moving && isGrounded ? 1 : 0);
    }
    if (Input::GetKeyDown(KeyCode::R) && !isReloading && amo >= 1 && !isMelee) {
        reloadTime = reloadAnimationTime;
        if (a) a->SetInteger("Reload", 1);
        isReloading = true;
        reloadSound();
    }
    if (isReloading && reloadTime <= 1) {
        reloadTime = 0;
        if (a) a->SetInteger("Reload", -1);
        isReloading = false;
        const int missing = std::max(0, magazineTamp - magazine);
        const int given = std::min(missing, amo);
        magazine += given;
        amo -= given;
    } else {
        reloadTime -= Time::deltaTime();
    }
}

void weaponCotroller::fire() {
    const double now = Time::State().time;
    if (now < readyToFire || isReloading || magazine <= 0) return;
    fireSound();
    // A shot can only go in a frame, so it mostly goes a little after it was due. Counting the
    // next one from when this one was due, while fire is held, keeps the rate the weapon is
    // rated for: from the frame instead, 20 a second would come out as 16 at 50 frames a second.
    const double late = now - readyToFire;
    const bool held = late >= 0 && late < std::max(static_cast<double>(Time::deltaTime()), 1e-6);
    readyToFire = (held ? readyToFire : now) + 1.0 / fireRate;
    if (Animator* a = animator.Get()) {
        a->SetInteger("Fire", 2);
        a->SetInteger("Movement", -1);
    }
    takeDmg = nullptr;
    if (ParticleSystem* f = flash.Get()) f->Play();
    if (!isMelee) --magazine;
    kick = 1;

    if (canSpawnBullet) {
        if (isCrossBow) {
            bowRoutine = StartCoroutine(BowRoutine());
        } else {
            spawnBullet();
            Launch();
        }
        return;
    }
    const GameObject* spot = fireSpot.Get();
    if (!spot) return;
    const Transform* t = spot->transform();
    for (int i = 0; i < std::max(1, pellets); ++i) {
        Vector3 direction = t->forward();
        if (spread > 0) {
            // A pellet strays inside a cone round the aim, more often near its middle.
            const Vector2 off = Random::insideUnitCircle() * std::tan(spread * Mathf::Deg2Rad);
            direction = (direction + t->right() * off.x + t->up() * off.y).normalized();
        }
        CastShot(direction);
    }
}

void weaponCotroller::CastShot(const Vector3& direction) {
    RaycastHit hit;
    // Trigger volumes (the pumps' reach, an animal's bite zone, the road patches) are not
    // things a bullet stops at.
    if (Physics::Raycast(fireSpot->transform()->position(), direction, hit, raycastDistance,
                         Physics::DefaultRaycastLayers, QueryTriggerInteraction::Ignore))
        checkHIT(hit);
}

void weaponCotroller::checkHIT(const RaycastHit& hit) {
    if (Rigidbody* body = hit.rigidbody) body->AddForce(-hit.normal * force, ForceMode::Force);
    PlaceEffect(hit.point, hit.normal);
    GameObject* struck = hit.collider ? hit.collider->gameObject() : nullptr;
    takeDamage* receiver = struck ? struck->GetComponent<takeDamage>() : nullptr;
    takeDmg = receiver;
    if (receiver) receiver->HIT(damageAmount);
}

// Impacts come from the trip's pool and carry their own timed return, so a long fight leaves
// nothing behind; without a pool (a bare test scene) each is a copy that removes itself.
void weaponCotroller::PlaceEffect(const Vector3& point, const Vector3& normal) {
    const GameObject* templ = bulletEffect.Get();
    if (!templ) return;
    const Quaternion facing = Quaternion::LookRotation(normal, std::abs(normal.y) > 0.99f ? Vector3::forward()
                                                                                          : Vector3::up());
    GameObject* effect = nullptr;
    if (ObjectPool* pool = GameManager::ObjectPool.Get()) {
        effect = pool->GetObject(templ);
        effect->transform()->SetParent(nullptr);
    } else {
        effect = Instantiate(templ);
        Destroy(effect, 2.0f);
    }
    effect->transform()->SetPositionAndRotation(point, facing);
    if (effect->activeSelf()) effect->SetActive(false);  // a hand-out still out starts over
    effect->SetActive(true);
}

void weaponCotroller::spawnBullet() {
    const GameObject* templ = bullet.Get();
    GameObject* spot = fireSpot.Get();
    ObjectPool* pool = GameManager::ObjectPool.Get();
    if (!templ || !spot || !pool) return;
    GameObject* b = pool->GetObject(templ);
    b->transform()->SetParent(nullptr);
    b->transform()->SetPositionAndRotation(spot->transform()->position(), spot->transform()->rotation());
    lastBullet = b;
    lastBody = b->GetComponent<Rigidbody>();
    if (Rigidbody* body = lastBody.Get()) {
        body->SetVelocity(Vector3::zero());
        body->SetAngularVelocity(Vector3::zero());
    }
    b->SetActive(true);
}

// Scaled by the physics step, not the frame time the launch happens in: a launch speed that
// followed the frame rate would make every weapon weaker on a faster machine.
void weaponCotroller::Launch() {
    Rigidbody* body = lastBody.Get();
    const GameObject* spot = fireSpot.Get();
    if (!body || !spot) return;
    body->AddForce(spot->transform()->forward() * force * Time::fixedDeltaTime(), ForceMode::VelocityChange);
}

Routine weaponCotroller::BowRoutine() {
    if (Animator* a = bowAnim.Get()) a->Play("Bow");
    drawing = true;
    drawStarted = Time::time();
    co_await halfSecond;
    drawing = false;
    if (GameObject* spot = fireSpot.Get()) spot->SetActive(false);
    if (AudioSource* s = bowAudioSource.Get()) s->Play();
    spawnBullet();
    Launch();
    co_await halfSecond;
    if (GameObject* spot = fireSpot.Get()) spot->SetActive(true);
}

// Putting the weapon away stops its routines; a draw cut short must not leave the bolt unseen
// for good.
void weaponCotroller::OnDisable() {
    if (GameObject* spot = fireSpot.Get(); spot && isCrossBow) spot->SetActive(true);
    drawing = false;
    kick = 0;
    Pose();
}

void weaponCotroller::fireSound() {
    if (AudioSource* s = fireAudioSource.Get()) s->Play();
}
void weaponCotroller::walkSound() {
    if (AudioSource* s = walkAudioSource.Get()) s->Play();
}
void weaponCotroller::reloadSound() {
    if (AudioSource* s = reloadAudioSource.Get()) s->Play();
}
void weaponCotroller::landSound() {
    if (AudioSource* s = landAudioSource.Get()) s->Play();
}

void weaponCotroller::LateUpdate() {
    kick *= std::exp(-recoilRecovery * Time::deltaTime());
    if (kick < 1e-3f) kick = 0;
    Pose();
}

void weaponCotroller::Pose() {
    if (GameObject* m = model.Get()) {
        Transform* t = m->transform();
        if (!posed) {
            restPosition = t->localPosition();
            restRotation = t->localRotation();
        }
        // A reload lowers the weapon and tips it over, and brings it back up as it ends.
        float dip = 0;
        if (isReloading && reloadAnimationTime > 1) {
            const float done = std::clamp((reloadAnimationTime - reloadTime) / (reloadAnimationTime - 1), 0.0f, 1.0f);
            dip = std::sin(done * Mathf::PI);
        }
        const Vector3 position = restPosition + Vector3(0, -0.12f * dip, -recoilKick * kick);
        const Quaternion rotation = restRotation * Quaternion::AngleAxis(-recoilPitch * kick, Vector3::right()) *
                                    Quaternion::AngleAxis(35 * dip, Vector3::forward());
        t->SetLocalPositionAndRotation(position, rotation);
    }
    if (GameObject* n = bowNock.Get()) {
        Transform* t = n->transform();
        if (!posed) nockRest = t->localPosition();
        const float pull = drawing ? std::clamp((Time::time() - drawStarted) / 0.5f, 0.0f, 1.0f) : 0.0f;
        t->SetLocalPosition(nockRest + Vector3(0, 0, -drawLength * pull));
    }
    posed = true;
}

}  // namespace torvan
