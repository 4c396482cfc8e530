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
    const float d = Vector3::Distance(position, lastPosition_);
    totalDistance += d;
    if (GameData* profile = GameData::Instance()) profile->AddDistanceTravelled(d);
    lastPosition_ = position;
}

}  // namespace torvan
