#pragma once
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// One wheel of a VehicleController: where it hangs, how it springs and grips, what it does
/// (steers, pulls, holds on the handbrake), and the object that shows it. The controller writes
/// the readouts below every physics step.
struct VehicleWheel {
    /// Top of the suspension in the car's local space, metres.
    Vector3 position;
    float radius = 0.35f;  ///< metres
    /// Spring length with no load, metres; the wheel centre hangs this far below `position`.
    float suspensionRestLength = 0.3f;
    /// Spring rate per kilogram of car (N/m per kg): the car's mass is folded in, so a heavier
    /// body sits just as high.
    float suspensionStiffness = 30;
    /// Damping per kilogram of car while the spring compresses and while it extends.
    float dampingCompression = 2.3f;
    float dampingRelaxation = 3.5f;
    /// Metres the spring may move either way from its rest length.
    float maxSuspensionTravel = 0.2f;
    /// Newtons the spring can push at most.
    float maxSuspensionForce = 20000;
    /// Grip: how many times its load the tyre can push sideways before it slides.
    float frictionSlip = 1.6f;
    /// 0..1: how much of the side grip rolls the body; low values keep the car on its wheels in
    /// hard turns.
    float rollInfluence = 0.1f;
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
    /// Shown wheel, optional: placed each frame at the wheel centre, turned by steering and spin.
    Ref<Transform> visual;

    // Readouts, written by the controller.
    bool isGrounded = false;
    /// Metres of spring between `position` and the wheel centre.
    float suspensionLength = 0;
    /// Degrees the wheel has rolled, forward positive.
    float spinAngle = 0;
    /// 1 while gripping, below 1 while the tyre slides.
    float skid = 1;
    /// The ground under the tyre (see GroundSurface): its share of grip, and the rolling
    /// resistance it adds as a share of the wheel's load, at a crawl and per m/s. 1, 0 and 0 on
    /// plain road or in the air.
    float groundGrip = 1;
    float groundResistance = 0;
    float groundSpeedResistance = 0;
};

}  // namespace torvan
