/*
 * Turns one set of car dimensions into a body, a collider and four wheels on a game object.
 * Configure reuses the components and wheel children it finds and adds the rest, then links each
 * wheel to the child that shows it.
 */
#include "engine/vehicle/VehicleSetup.h"

// Rigidbody's inline constructor needs Bullet's types complete to be made here.
#include <btBulletDynamicsCommon.h>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

std::vector<VehicleWheel> VehicleSetup::Wheels() const {
    // A spring at rest length puts the wheel centre one radius above the origin, so the tyre just
    // meets the ground: with the defaults the mount is at 0.65 m and the centre at 0.35 m.
    const float mountHeight = wheelRadius + suspensionRestLength;
    struct Corner {
        float x, z;
        bool front;
    } corners[] = {{-halfTrack, frontAxle, true},
                   {halfTrack, frontAxle, true},
                   {-halfTrack, rearAxle, false},
                   {halfTrack, rearAxle, false}};
    std::vector<VehicleWheel> out;
    for (const Corner& c : corners) {
        VehicleWheel w;
        w.position = Vector3(c.x, mountHeight, c.z);
        w.radius = wheelRadius;
        w.suspensionRestLength = suspensionRestLength;
        w.suspensionStiffness = suspensionStiffness;
        w.dampingCompression = dampingCompression;
        w.dampingRelaxation = dampingRelaxation;
        w.frictionSlip = frictionSlip;
        w.steer = c.front;
        w.drive = frontWheelDrive ? c.front : !c.front;
        w.handbrake = !c.front;
        out.push_back(w);
    }
    return out;
}

void VehicleSetup::Configure(GameObject& car, VehicleController& controller) const {
    auto* body = car.GetComponent<Rigidbody>();
    if (!body) body = car.AddComponent<Rigidbody>();
    body->mass = mass;
    body->SetCenterOfMass(centerOfMass);
    auto* box = car.GetComponent<BoxCollider>();
    if (!box) box = car.AddComponent<BoxCollider>();
    box->size = chassisSize;
    box->center = chassisCenter;

    // Replaces the whole list, so per-wheel changes and visuals set earlier are lost.
    controller.wheels = Wheels();
    if (!makeWheelObjects) return;
    // Paired with the wheels by index, so this order must match the corners in Wheels().
    static const char* const kNames[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};
    for (std::size_t i = 0; i < controller.wheels.size(); ++i) {
        VehicleWheel& w = controller.wheels[i];
        // Looking the child up first keeps a second Configure from adding duplicate wheels.
        Transform* existing = car.transform()->Find(kNames[i]);
        GameObject* wheel = existing ? existing->gameObject() : car.scene()->CreateGameObject(kNames[i]);
        if (!existing) wheel->transform()->SetParent(car.transform(), false);
        wheel->transform()->SetLocalPosition(w.position - Vector3(0, w.suspensionRestLength, 0));
        w.visual = wheel->transform();
    }
}

}  // namespace torvan
