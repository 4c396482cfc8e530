#include "game/menu/WheelView.h"

#include "engine/core/Transform.h"

namespace torvan {

void WheelView::LateUpdate() {
    GameObject* wheel = spin.Get();
    if (!wheel) return;
    Transform* t = wheel->transform();
    const int count = std::min(t->childCount(), static_cast<int>(markers.size()));
    for (int i = 0; i < count; ++i) {
        RectTransform* marker = markers[static_cast<std::size_t>(i)].Get();
        if (!marker) continue;
        // The wheel turns about its own z, so the segment's place in the wheel's plane is all
        // that the picture needs.
        const Vector3 local = t->localRotation() * t->GetChild(i)->localPosition();
        marker->anchoredPosition = Vector2(local.x * unitsPerMetre, local.y * unitsPerMetre);
    }
}

}  // namespace torvan
