#include "engine/vehicle/VehicleController.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/vehicle/GroundSurface.h"
#include "engine/vehicle/WheelRaycaster.h"

namespace torvan {

namespace {

constexpr float kMsToKmh = 3.6f;
// The drive force fades to nothing over this last stretch below the top speed, so the car
// settles at it instead of overshooting by a step's worth of pull and being cut off.
constexpr float kLimiterBand = 1.0f;  // km/h
// Pedal travel that counts as pressed when deciding between braking and backing up.
constexpr float kPedalDeadZone = 0.1f;
// Speeds (km/h) that count as standing still for the reverse logic.
constexpr float kStandstill = 1.0f;

// The Bullet side: tuning values live on each btWheelInfo, refreshed from `wheels` every step.
const btVector3 kWheelDirection(0, -1, 0);
// With the axle pointing left, Bullet's forward (normal x axle) is the car's +Z nose.
const btVector3 kWheelAxle(-1, 0, 0);

GameObject* OwnerOf(const btCollisionObject* object) {
    if (object->getUserIndex() == PhysicsWorld::kBodyObject) {
        auto* body = static_cast<Rigidbody*>(object->getUserPointer());
        return body ? body->gameObject() : nullptr;
    }
    Collider* collider = PhysicsWorld::ColliderOf(object, 0);
    return collider ? collider->gameObject() : nullptr;
}

}  // namespace

struct VehicleController::BulletVehicle {
    PhysicsWorld* world = nullptr;
    int hook = 0;
    btRigidBody* chassis = nullptr;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<WheelRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
};

VehicleController::BulletSlot::BulletSlot() = default;
VehicleController::BulletSlot::BulletSlot(const BulletSlot&) {}
VehicleController::BulletSlot::~BulletSlot() = default;

VehicleController::VehicleController() = default;

VehicleController::~VehicleController() { ReleaseVehicle(); }

Rigidbody* VehicleController::rigidbody() const { return GetComponent<Rigidbody>(); }

float VehicleController::speed() const {
    const Rigidbody* body = rigidbody();
    return body ? body->velocity().magnitude() * kMsToKmh : 0.0f;
}

float VehicleController::forwardSpeed() const {
    const Rigidbody* body = rigidbody();
    return body ? Vector3::Dot(body->velocity(), transform()->forward()) * kMsToKmh : 0.0f;
}

int VehicleController::groundedWheels() const {
    int count = 0;
    for (const VehicleWheel& w : wheels) count += w.isGrounded ? 1 : 0;
    return count;
}

void VehicleController::ToggleEngine() {
    ignition_.startDelay = engineStartDelay;
    const bool wasRunning = ignition_.running();
    ignition_.Toggle();
    if (wasRunning) {
        throttlePermission = 0;
        rpm_ = 0;
    }
}

void VehicleController::Awake() {
    ignition_.startDelay = engineStartDelay;
    ignition_.SetRunning(engineRunningAtStart);
    throttlePermission = engineRunningAtStart ? 1.0f : 0.0f;
}

void VehicleController::OnDisable() { ReleaseVehicle(); }

void VehicleController::OnDestroy() { ReleaseVehicle(); }

bool VehicleController::EnsureVehicle() {
    Rigidbody* body = rigidbody();
    btRigidBody* chassis = body ? body->bulletBody() : nullptr;
    auto& slot = bullet_.vehicle;
    if (!chassis || wheels.empty()) {
        ReleaseVehicle();
        return false;
    }
    if (slot && slot->chassis == chassis && slot->vehicle->getNumWheels() == static_cast<int>(wheels.size()))
        return true;
    ReleaseVehicle();

    slot = std::make_unique<BulletVehicle>();
    slot->world = &PhysicsWorld::Current();
    slot->chassis = chassis;
    PhysicsWorld* world = slot->world;
    slot->raycaster = std::make_unique<WheelRaycaster>(
        world->bullet(), chassis, [this, world](const btCollisionObject* object) {
            if (!world->LayersCollide(gameObject()->layer, PhysicsWorld::LayerOf(object))) return true;
            // Parts of the car with bodies of their own (doors, a trailer hitch) are not road.
            const GameObject* owner = OwnerOf(object);
            return owner && owner->transform()->IsChildOf(transform());
        });
    slot->vehicle = std::make_unique<btRaycastVehicle>(slot->tuning, chassis, slot->raycaster.get());
    slot->vehicle->setCoordinateSystem(0, 1, 2);
    const Vector3 com = body->centerOfMass();
    for (const VehicleWheel& w : wheels)
        slot->vehicle->addWheel(bullet::ToBt(w.position - com), kWheelDirection, kWheelAxle,
                                w.suspensionRestLength, w.radius, slot->tuning, w.steer);
    // A car waiting at a pump must still answer the throttle the moment it is pressed.
    chassis->setActivationState(DISABLE_DEACTIVATION);
    // The wheels push before the step rather than as a Bullet action after it: an action's
    // impulses come after the integration, so the body would end every step with the spring's
    // answer to the next step's gravity in its velocity, and a parked car would read 0.7 km/h.
    slot->hook = world->AddPreStepHook([this](float dt) {
        BulletVehicle* v = bullet_.vehicle.get();
        if (!v || !v->chassis->getBroadphaseHandle()) return;
        v->raycaster->ForgetHits();
        v->vehicle->updateVehicle(dt);
        UpdateWheelReadouts();
    });
    return true;
}

void VehicleController::ReleaseVehicle() {
    auto& slot = bullet_.vehicle;
    if (!slot) return;
    slot->world->RemovePreStepHook(slot->hook);
    slot.reset();
}

void VehicleController::ReadControls() {
    if (canControl) {
        throttleInput = Mathf::Clamp01(Input::Throttle());
        brakeInput = Mathf::Clamp01(Input::Brake());
        steerInput = Mathf::Clamp(Input::Steer(), -1.0f, 1.0f);
        handbrakeInput = Input::Handbrake();
    } else {
        throttleInput = 0;
        brakeInput = 0;
        steerInput = 0;
        handbrakeInput = false;
    }
}

void VehicleController::UpdateWheelReadouts() {
    if (!bullet_.vehicle) return;
    const btRaycastVehicle& v = *bullet_.vehicle->vehicle;
    const WheelRaycaster& rays = *bullet_.vehicle->raycaster;
    for (int i = 0; i < v.getNumWheels() && i < static_cast<int>(wheels.size()); ++i) {
        const btWheelInfo& info = v.getWheelInfo(i);
        VehicleWheel& w = wheels[static_cast<std::size_t>(i)];
        w.isGrounded = info.m_raycastInfo.m_isInContact;
        w.suspensionLength = info.m_raycastInfo.m_suspensionLength;
        w.spinAngle = info.m_rotation * Mathf::Rad2Deg;
        w.skid = info.m_skidInfo;
        const btCollisionObject* ground = w.isGrounded ? rays.hit(i) : nullptr;
        const GameObject* owner = ground ? OwnerOf(ground) : nullptr;
        const GroundSurface* surface = owner ? owner->GetComponent<GroundSurface>() : nullptr;
        w.groundGrip = surface ? Mathf::Max(0.0f, surface->grip) : 1.0f;
        w.groundResistance = surface ? Mathf::Max(0.0f, surface->rollingResistance) : 0.0f;
        w.groundSpeedResistance = surface ? Mathf::Max(0.0f, surface->speedResistance) : 0.0f;
    }
}

void VehicleController::Drive(float dt) {
    BulletVehicle& slot = *bullet_.vehicle;
    btRaycastVehicle& v = *slot.vehicle;
    const Vector3 com = rigidbody()->centerOfMass();
    const float fwd = forwardSpeed();

    // The pedals: the brake backs the car up once it has stood still on it for a moment, and in
    // reverse the two pedals swap roles until the throttle asks to go forward again.
    bool reversing = gearbox.gear() == Gearbox::kReverse;
    if (!reversing) {
        const bool holding =
            canControl && brakeInput > kPedalDeadZone && throttleInput < kPedalDeadZone && fwd < kStandstill;
        standstillBraking_ = holding ? standstillBraking_ + dt : 0.0f;
        if (standstillBraking_ >= reverseDelay) {
            gearbox.SelectReverse();
            reversing = true;
            standstillBraking_ = 0;
        }
    } else if (throttleInput > kPedalDeadZone && fwd > -kStandstill) {
        gearbox.SelectForward();
        reversing = false;
    }
    const float drivePedal = reversing ? brakeInput : throttleInput;
    const float brakePedal = reversing ? throttleInput : brakeInput;

    // The raycast wheels roll with the ground, so the car's speed is the driven wheels' speed.
    float driveRadius = 0;
    int driven = 0;
    for (const VehicleWheel& w : wheels)
        if (w.drive) {
            driveRadius += w.radius;
            ++driven;
        }
    driveRadius = driven > 0 ? driveRadius / static_cast<float>(driven) : wheels.front().radius;
    const float wheelRpm = fwd / kMsToKmh / driveRadius * 60.0f / (2.0f * Mathf::PI);

    gearbox.Update(wheelRpm, dt);
    const float ratio = gearbox.TotalRatio();
    const float permission = Mathf::Clamp01(throttlePermission);
    const float throttle = engineRunning() && permission > 0 ? drivePedal : 0.0f;
    rpm_ = engine.Rpm(wheelRpm, ratio, throttle, engineRunning());

    float crankTorque = engine.Torque(rpm_, throttle) * permission;
    if (gearbox.shifting() || ratio == 0) crankTorque = 0;
    const float headroom = ratio > 0 ? maxSpeed - fwd : maxReverseSpeed + fwd;
    const float limiter = Mathf::Clamp01(headroom / kLimiterBand);
    // Newton-metres at the axle, shared by the driven wheels.
    const float axleTorque = crankTorque * ratio * drivetrainEfficiency * limiter;

    float lock = Mathf::Lerp(maxSteerAngle, steeringSensitivity,
                             highSpeedSteerSpeed > 0 ? Mathf::Abs(fwd) / highSpeedSteerSpeed : 1.0f);
    if (steerFadeSpeed > 0 && Mathf::Abs(fwd) > 0) {
        const float fade = steerFadeSpeed / Mathf::Abs(fwd);
        lock = Mathf::Min(lock, steeringSensitivity * fade * fade);
    }
    steerAngle_ =
        Mathf::MoveTowards(steerAngle_, Mathf::Clamp(steerInput, -1.0f, 1.0f) * lock, steerSpeed * dt);

    const float coastForce = rollingResistance / static_cast<float>(wheels.size());
    for (int i = 0; i < v.getNumWheels(); ++i) {
        const VehicleWheel& w = wheels[static_cast<std::size_t>(i)];
        btWheelInfo& info = v.getWheelInfo(i);
        // Settings may change while driving (an upgrade, a tuned scene), so they are copied each step.
        info.m_chassisConnectionPointCS = bullet::ToBt(w.position - com);
        info.m_wheelsRadius = w.radius;
        info.m_suspensionRestLength1 = w.suspensionRestLength;
        info.m_suspensionStiffness = w.suspensionStiffness;
        info.m_wheelsDampingCompression = w.dampingCompression;
        info.m_wheelsDampingRelaxation = w.dampingRelaxation;
        info.m_maxSuspensionTravelCm = w.maxSuspensionTravel * 100.0f;
        info.m_maxSuspensionForce = w.maxSuspensionForce;
        info.m_rollInfluence = w.rollInfluence;
        const bool handbraked = w.handbrake && handbrakeInput;
        info.m_frictionSlip = w.frictionSlip * w.groundGrip * (handbraked ? handbrakeGrip : 1.0f);

        float brakeForce = brakePedal * brakeTorque / w.radius;
        if (handbraked) brakeForce += handbrakeTorque / w.radius;
        // Nobody at the wheel: the car stays where it was left.
        if (!canControl) brakeForce = Mathf::Max(brakeForce, brakeTorque / w.radius);
        float engineForce = w.drive && driven > 0 ? axleTorque / w.radius / static_cast<float>(driven) : 0.0f;
        // Bullet ignores a wheel's brake while it has drive, so braking takes the drive away.
        if (brakeForce > 0) engineForce = 0;
        if (engineForce == 0 && brakeForce == 0) brakeForce = coastForce;
        v.applyEngineForce(engineForce, i);
        // Bullet's brake is the most impulse per step the wheel may use to stop rolling.
        v.setBrake(brakeForce * dt, i);
        v.setSteeringValue(w.steer ? steerAngle_ * Mathf::Deg2Rad : 0.0f, i);
    }

    const btVector3 velocity = slot.chassis->getLinearVelocity();
    slot.chassis->applyCentralImpulse(-velocity * velocity.length() * dragCoefficient * dt);
    HoldBackOnLooseGround(dt);
}

void VehicleController::HoldBackOnLooseGround(float dt) {
    BulletVehicle& slot = *bullet_.vehicle;
    btRaycastVehicle& v = *slot.vehicle;
    btRigidBody& chassis = *slot.chassis;
    // Bullet's rolling friction only acts on a wheel without drive, so the ground's own drag is
    // pushed onto the body wheel by wheel, against the way the car slides over the ground. At
    // the wheel's contact point but at the height of the centre of mass: a car with two wheels
    // in the sand is pulled round towards it, without pitching on its springs.
    btVector3 planar = chassis.getLinearVelocity();
    planar.setY(0);
    const btScalar planarSpeed = planar.length();
    if (planarSpeed < btScalar(1e-3) || chassis.getInvMass() <= 0) return;
    const btVector3 against = -planar / planarSpeed;
    // Never more than stops the car: loose ground slows it, it doesn't push it back.
    btScalar budget = planarSpeed / chassis.getInvMass();
    const btVector3 com = chassis.getCenterOfMassPosition();
    for (int i = 0; i < v.getNumWheels() && budget > 0; ++i) {
        const VehicleWheel& w = wheels[static_cast<std::size_t>(i)];
        const float share = w.groundResistance + w.groundSpeedResistance * planarSpeed;
        if (!w.isGrounded || share <= 0) continue;
        const btWheelInfo& info = v.getWheelInfo(i);
        const btScalar impulse = btMin(btScalar(share * info.m_wheelsSuspensionForce * dt), budget);
        budget -= impulse;
        btVector3 at = info.m_raycastInfo.m_contactPointWS - com;
        at.setY(0);
        chassis.applyImpulse(against * impulse, at);
    }
}

void VehicleController::FixedUpdate() {
    const float dt = Time::deltaTime();
    if (ignition_.Advance(Time::State().deltaTime)) throttlePermission = 1;
    if (EnsureVehicle()) {
        Drive(dt);
    } else {
        rpm_ = engine.Rpm(0, gearbox.TotalRatio(), 0, engineRunning());
    }
    OnFixedStep();
}

void VehicleController::PlaceWheelVisuals() {
    if (!bullet_.vehicle) return;
    const btRaycastVehicle& v = *bullet_.vehicle->vehicle;
    // From the body's pose as it is now, not Bullet's wheel transform, whose update would also
    // clear the wheels' contact flags until the next step.
    const btTransform& chassis = bullet_.vehicle->chassis->getCenterOfMassTransform();
    const Quaternion body = transform()->rotation();
    for (int i = 0; i < v.getNumWheels() && i < static_cast<int>(wheels.size()); ++i) {
        const VehicleWheel& w = wheels[static_cast<std::size_t>(i)];
        Transform* visual = w.visual;
        if (!visual) continue;
        const btWheelInfo& info = v.getWheelInfo(i);
        const btVector3 centre = chassis(info.m_chassisConnectionPointCS +
                                         kWheelDirection * info.m_raycastInfo.m_suspensionLength);
        const Quaternion turn = Quaternion::AngleAxis(w.steer ? steerAngle_ : 0.0f, Vector3::up()) *
                                Quaternion::AngleAxis(w.spinAngle, Vector3::right());
        visual->SetPositionAndRotation(bullet::FromBt(centre), body * turn);
    }
}

void VehicleController::Update() {
    ReadControls();
    OnInputStep();
    PlaceWheelVisuals();
}

}  // namespace torvan
