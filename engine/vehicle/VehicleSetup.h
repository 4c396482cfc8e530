#pragma once
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/math/Vector3.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleWheel.h"

namespace torvan {

class BoxCollider;
class Rigidbody;

/// The dimensions of an ordinary four-wheeled car, and the set-up of its body and wheels on a
/// game object. The object's origin sits on the ground between the four tyres, nose along +Z;
/// the car settles a few centimetres into its springs.
struct VehicleSetup {
    float mass = 1200;  ///< kg
    /// Body box, metres, and its centre above the origin.
    Vector3 chassisSize{1.8f, 1.15f, 4.3f};
    Vector3 chassisCenter{0, 0.875f, 0};
    /// Held low, below the box's middle, so hard turns don't roll the car over.
    Vector3 centerOfMass{0, 0.45f, 0};
    float wheelRadius = 0.35f;
    /// Metres from the centre line to each wheel.
    float halfTrack = 0.78f;
    /// Metres forward of the origin of the front and the rear axle.
    float frontAxle = 1.35f;
    float rearAxle = -1.3f;
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 30;
    float dampingCompression = 2.3f;
    float dampingRelaxation = 3.5f;
    float frictionSlip = 1.6f;
    /// Front wheels pull and steer; rear wheels hold on the handbrake.
    bool frontWheelDrive = true;
    /// Makes child objects "WheelFL", "WheelFR", "WheelRL", "WheelRR" as the wheels' visuals.
    bool makeWheelObjects = true;

    /// Wheels in the order front left, front right, rear left, rear right, without visuals.
    std::vector<VehicleWheel> Wheels() const;

    /// Gives `car` its body (a Rigidbody and a BoxCollider, unless it has them already) and a
    /// controller of type T (kept if it has one) with these wheels. Returns the controller.
    template <class T = VehicleController>
    T* Apply(GameObject& car) const {
        T* controller = car.GetComponent<T>();
        if (!controller) controller = car.AddComponent<T>();
        Configure(car, *controller);
        return controller;
    }

    /// The body and the wheels of an existing controller on `car`.
    void Configure(GameObject& car, VehicleController& controller) const;
};

}  // namespace torvan
