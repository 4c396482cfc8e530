#include "game/trip/ResetObjects.h"

namespace torvan {

void ResetObjects::Start() {
    positions_.clear();
    rotations_.clear();
    for (const auto& object : objects) {
        // A prop destroyed before the trip began keeps its slot so the lists stay aligned.
        positions_.push_back(object ? object->transform()->localPosition() : Vector3());
        rotations_.push_back(object ? object->transform()->localEulerAngles() : Vector3());
    }
}

void ResetObjects::ResetPatchObjects() {
    const std::size_t n = std::min(objects.size(), positions_.size());
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* object = objects[i].Get();
        if (!object) continue;
        object->transform()->SetLocalPosition(positions_[i]);
        object->transform()->SetLocalEulerAngles(rotations_[i]);
        if (!object->activeInHierarchy()) object->SetActive(true);
    }
}

}  // namespace torvan
