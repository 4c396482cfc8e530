#include "game/trip/CheckWrongDirection.h"

#include <algorithm>

#include "game/profile/GameData.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

namespace torvan {

bool CheckWrongDirection::IsLookingAtObject(const Transform* looker, const Vector3& target, float fieldOfView) {
    if (!looker) return false;
    const float fov = std::min(fieldOfView, 359.9999f);
    const Vector3 dir = (target - looker->position()).normalized();
    return (1.0f - Vector3::Dot(looker->forward(), dir)) * 90.0f <= fov * 0.5f;
}

void CheckWrongDirection::FixedUpdate() {
    if (!record) return;
    CarController* car = GameManager::Dravo_CarController.Get();
    if (!car || !car->canControl) return;
    const Vector3 position = transform()->position();
    Vector3 step = position - lastPosition_;
    lastPosition_ = position;
    // Distance is what the wheels cover along the ground: nothing while they are all off it
    // (a jump, a fall), and never the climb or drop of a hill.
    if (car->groundedWheels() == 0) return;
    step.y = 0;
    const float d = step.magnitude();
    totalDistance += d;
    if (GameData* profile = GameData::Instance()) profile->AddDistanceTravelled(d);
}

}  // namespace torvan
