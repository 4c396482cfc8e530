#include "game/player/Controller.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/player/InputManager.h"
#include "game/weapons/weaponCotroller.h"

namespace torvan {

void Controller::Start() {
    c = this;
    controller_ = GetComponent<CharacterController>();
    if (const CharacterController* body = controller_.Get()) stepOffset_ = body->stepOffset;
    inputManager = GetComponent<torvan::InputManager>();
    if (gameObject()->layer == DISABLED_LAYER) SetEnabled(false);
}

void Controller::OnDisable() { Input::SetPointerCaptureWanted(false); }

void Controller::FixedUpdate() {
    CharacterController* body = controller_.Get();
    if (!body) return;
    const torvan::InputManager* input = inputManager.Get();
    const float horizontal = input ? input->horizontal : 0.0f;
    const float vertical = input ? input->vertical : 0.0f;
    const float dt = Time::deltaTime();
    Transform* t = transform();

    movementVector = t->right() * horizontal + t->forward() * vertical;
    // Steps are climbed from firm ground only: not in mid-air, where at the top of a jump a
    // step's worth of climb would lift the body onto ledges higher than it jumps (the car's
    // trunk), and not off anything physics moves (the car, a loose can), which is no footing.
    // A ray straight down from the middle settles it on open ground; only a capsule that touches
    // something the ray missed (perched on an edge) pays for the full sweep.
    const bool firm = FirmGroundBelow();
    const Rigidbody* under = nullptr;
    if (!firm && body->isGrounded()) {
        RaycastHit ground;
        if (GroundUnderFeet(ground)) under = MovingBody(ground);
    }
    body->stepOffset = firm ? stepOffset_ : 0.0f;
    body->Move(movementVector * movementSpeed * dt);
    body->stepOffset = stepOffset_;
    if (under) {
        // Come down on the edge of the trunk, the body slides back off it, away from the car's
        // middle, as off a steep slope.
        Vector3 away = t->position() - under->position();
        away.y = 0;
        if (away.sqrMagnitude() < 1e-4f) away = -t->forward();
        body->Move(away.normalized() * OFF_BODY_SPEED * dt);
    }

    // Falling speed left over from the last step would otherwise keep growing while standing.
    if (body->isGrounded() && gravity.y < 0) gravity.y = GROUND_SNAP_SPEED;
    gravity.y += gravityForce * dt;
    body->Move(gravity * dt);
}

// The look axes are this frame's turn, a mouse's movement or a swipe since the last frame, so
// they are applied once a frame. Applied in each physics step instead, a fast frame rate would
// drop turns (several frames to one step) and a slow one would repeat them.
void Controller::Update() {
    // Asked every frame rather than once: the window's mouse may come (or come back) after the
    // body woke up.
    Input::SetPointerCaptureWanted(true);
    if (Time::deltaTime() <= 0) return;  // paused: the game stands still, the view too
    const torvan::InputManager* input = inputManager.Get();
    if (!input) return;
    const float xValue = input->xValue;
    const float yValue = input->yValue;
    Transform* t = transform();
    t->SetLocalRotation(t->localRotation() * Quaternion::AngleAxis(yValue * mouseSensitivity, Vector3::up()));

    GameObject* camera = camerObject.Get();
    if (!camera) return;
    Transform* cam = camera->transform();
    const float x = cam->localRotation().x;
    // The limit is checked before turning, so the last turn may carry the camera just past it;
    // only a turn back towards level is accepted from there.
    const bool turn = (xValue > 0 && x > -PITCH_LIMIT) || (xValue < 0 && x < PITCH_LIMIT);
    if (!turn) return;
    const float a = xValue * mouseSensitivity;
    cam->SetLocalRotation(cam->localRotation() * Quaternion::AngleAxis(-a, Vector3::right()));
    if (GameObject* s = spine.Get())
        s->transform()->SetLocalRotation(s->transform()->localRotation() *
                                         Quaternion::AngleAxis(-0.5f * a, Vector3::right()));
}

bool Controller::GroundUnderFeet(RaycastHit& hit) const {
    const CharacterController* body = controller_.Get();
    if (!body) return false;
    const float radius = body->radius;
    const float reach = body->height * 0.5f - radius + 0.1f;
    // The sweep starts inside the body's own capsule, which a sweep never reports.
    return Physics::SphereCast(transform()->TransformPoint(body->center), radius, Vector3::down(), hit, reach,
                               Physics::AllLayers, QueryTriggerInteraction::Ignore);
}

bool Controller::FirmGroundBelow() const {
    const CharacterController* body = controller_.Get();
    if (!body) return false;
    // Down to a little under the feet: enough for a slope the capsule can walk, not for a
    // perch on the edge of the trunk with the road a metre below.
    const float reach = body->height * 0.5f + FIRM_GROUND_REACH;
    RaycastHit hit;
    return Physics::Raycast(transform()->TransformPoint(body->center), Vector3::down(), hit, reach, Physics::AllLayers,
                            QueryTriggerInteraction::Ignore) &&
           !MovingBody(hit);
}

const Rigidbody* Controller::MovingBody(const RaycastHit& hit) {
    const Rigidbody* under = hit.rigidbody;
    return under && !under->isKinematic ? under : nullptr;
}

bool Controller::IsGrounded() const {
    RaycastHit hit;
    // No taking off from the car's roof or the edge of its trunk.
    return GroundUnderFeet(hit) && !MovingBody(hit);
}

void Controller::jump() {
    if (!IsGrounded()) return;
    gravity.y = std::sqrt(jumpForce * -2.0f * gravityForce);
}

weaponCotroller* Controller::CurrentWeapon() const { return currentWeapon.Get(); }

void Controller::switchWeapons(int index) {
    for (const Ref<GameObject>& entry : weapons)
        if (GameObject* w = entry.Get(); w && w->activeSelf()) w->SetActive(false);
    if (index < 0 || index >= static_cast<int>(weapons.size())) return;
    // An entry whose weapon is not in the scene still counts as the selection.
    weaponIdicator = index;
    GameObject* w = weapons[static_cast<size_t>(index)].Get();
    if (w) w->SetActive(true);
    Transform* first = w && w->transform()->childCount() > 0 ? w->transform()->GetChild(0) : nullptr;
    currentWeapon = first ? first->gameObject()->GetComponent<weaponCotroller>() : nullptr;
}

void Controller::SetHealth(float value) {
    if (health <= 0) return;
    health -= value;
    if (health <= 0) die();
}

void Controller::die() { Destroy(gameObject()); }

void Controller::setUiAmmo(int /*magazine*/, int /*reserve*/) {}

}  // namespace torvan
