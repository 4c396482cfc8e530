#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/vehicle/EngineIgnition.h"
#include "engine/vehicle/Gearbox.h"
#include "engine/vehicle/VehicleEngine.h"
#include "engine/vehicle/VehicleWheel.h"

namespace torvan {

class Rigidbody;

/// A drivable car on Bullet's raycast vehicle. The chassis is the Rigidbody on the same object
/// (its colliders are the body); the wheels are rays with springs, listed in `wheels`. The engine
/// turns at a speed set by the wheels and the gear, an automatic gearbox picks the gear, and the
/// driver's throttle, brake, steering and handbrake come from the input layer while
/// `canControl` is set.
///
/// Each frame's input step (Update) reads the controls; each physics step (FixedUpdate) turns
/// them into drive, brake and steering for the step that follows. Everything runs on the fixed
/// clock, so the same inputs give the same drive, bit for bit, windowed or headless.
///
/// Subclasses add game rules through OnInputStep and OnFixedStep.
class VehicleController : public Component {
public:
    VehicleController();
    /// Copies the settings, the wheels and the driving state; the copy builds its own Bullet
    /// vehicle once it is in play.
    VehicleController(const VehicleController& other) = default;
    ~VehicleController() override;

    /// Car lights (head and tail lights) drawn as vertex lights whatever the quality level: the
    /// cheap form for machines with little memory. Read when the car's lights are made and each
    /// frame after, so it can be switched at any time.
    inline static bool vertexLights = false;

    // ---- Tuning (scene data)

    /// km/h the engine stops pushing at; the drive force fades out over the last km/h.
    float maxSpeed = 100;
    /// km/h, backing up.
    float maxReverseSpeed = 25;
    /// N·m per wheel at a fully pressed brake.
    float brakeTorque = 2000;
    /// Degrees of wheel lock at and above `highSpeedSteerSpeed`: how sharply the car still turns
    /// at speed. At a standstill the lock is `maxSteerAngle`, with a straight blend between.
    float steeringSensitivity = 15;
    /// Degrees of wheel lock at a standstill.
    float maxSteerAngle = 35;
    /// km/h from which the lock is `steeringSensitivity`.
    float highSpeedSteerSpeed = 100;
    /// km/h at which full steering still gets `steeringSensitivity` degrees; faster, the lock
    /// shrinks with the square of the speed. The sideways pull a lock asks of the tyres grows
    /// with the square of the speed, so this keeps full steering at about the same pull at any
    /// speed (about 0.7 g with the base lock) instead of more than the tyres hold.
    float steerFadeSpeed = 30;
    /// Degrees per second the steered wheels turn towards where the stick points.
    float steerSpeed = 150;
    /// N·m per handbrake wheel while the handbrake is pulled.
    float handbrakeTorque = 3000;
    /// Share of their grip the handbrake wheels keep while it is pulled, so the tail can slide.
    float handbrakeGrip = 0.5f;
    /// Air resistance, newtons per (m/s)².
    float dragCoefficient = 0.42f;
    /// Newtons holding a coasting car back (tyres and engine braking).
    float rollingResistance = 300;
    /// Share of the engine's torque that reaches the wheels.
    float drivetrainEfficiency = 0.9f;
    /// Seconds at a standstill with the brake held before the car starts backing up.
    float reverseDelay = 0.4f;
    /// Seconds the starter turns before a stopped engine runs.
    float engineStartDelay = 1;
    /// The engine's state when the car wakes up.
    bool engineRunningAtStart = false;
    VehicleEngine engine;
    Gearbox gearbox;
    std::vector<VehicleWheel> wheels;

    // ---- Driving state

    /// True while the player drives: only then are the controls read. Without a driver the car
    /// holds still on its brakes.
    bool canControl = false;
    /// 1 while the engine may pull, 0 once the engine was stopped (the game adds more reasons).
    /// Set to 1 when a started engine catches.
    float throttlePermission = 0;

    /// What the driver asks for, written by the input step: throttle and brake 0..1, steer -1
    /// (left) .. 1 (right). Subclasses may change them in OnInputStep.
    float throttleInput = 0;
    float brakeInput = 0;
    float steerInput = 0;
    bool handbrakeInput = false;

    /// km/h, whichever way the car moves.
    float speed() const;
    /// km/h along the car's nose, negative while backing up.
    float forwardSpeed() const;
    /// Engine speed in rpm as of the last physics step; 0 while the engine is off.
    float engineRPM() const { return rpm_; }
    /// -1 reverse, 0 neutral, 1..N forward.
    int gear() const { return gearbox.gear(); }
    bool engineRunning() const { return ignition_.running(); }
    /// True while the starter turns, between ToggleEngine on a stopped engine and it running.
    bool engineStarting() const { return ignition_.cranking(); }
    /// Degrees the steered wheels point, right positive.
    float steerAngle() const { return steerAngle_; }
    /// Wheels touching the ground as of the last physics step.
    int groundedWheels() const;
    /// The chassis, or null when the object has none.
    Rigidbody* rigidbody() const;

    /// Running: stops at once and cuts the throttle. Stopped: starts; the engine runs and may
    /// pull `engineStartDelay` seconds later.
    void ToggleEngine();

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void FixedUpdate() override;
    void Update() override;

protected:
    /// Called at the end of each physics step's drive, with engineRPM() up to date.
    virtual void OnFixedStep() {}
    /// Called every frame after the controls were read (or cleared without a driver).
    virtual void OnInputStep() {}
    /// Marks the engine stopped without touching a start in progress: for rules that kill the
    /// engine while the key may already be turning again.
    void MarkEngineStopped() { ignition_.MarkStopped(); }

private:
    struct BulletVehicle;
    /// Owns the Bullet side; a copy starts without one, since a vehicle belongs to one body.
    class BulletSlot {
    public:
        BulletSlot();
        BulletSlot(const BulletSlot&);
        BulletSlot& operator=(const BulletSlot&) = delete;
        ~BulletSlot();
        std::unique_ptr<BulletVehicle> vehicle;
    };

    /// Builds the Bullet vehicle on the chassis body once there is one; false while there isn't.
    bool EnsureVehicle();
    void ReleaseVehicle();
    void ReadControls();
    void Drive(float deltaTime);
    void HoldBackOnLooseGround(float deltaTime);
    void UpdateWheelReadouts();
    void PlaceWheelVisuals();

    BulletSlot bullet_;
    EngineIgnition ignition_;
    float rpm_ = 0;
    float steerAngle_ = 0;
    float standstillBraking_ = 0;  // seconds at rest with the brake held
};

}  // namespace torvan
