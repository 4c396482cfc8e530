#include "game/trip/RoadBehind.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "game/trip/GameManager.h"

namespace torvan {

bool RoadBehind::Shown() const {
    const GameObject* s = stretch.Get();
    return s && s->activeSelf();
}

float RoadBehind::RoadBackZ() const {
    return Shown() ? transform()->position().z : startZ;
}

void RoadBehind::LateUpdate() { Place(); }

void RoadBehind::Place() {
    const GameManager* gm = GameManager::Instance.Get();
    const GameObject* rear = gm ? gm->PreviousPatch.Get() : nullptr;
    GameObject* s = stretch.Get();
    if (!rear || !s) return;
    const float rearZ = rear->transform()->position().z;
    // The patches move 3000 m at a time, so this is either right at the beginning or clear of it.
    const bool shown = rearZ - startZ >= length - 1;
    if (s->activeSelf() != shown) s->SetActive(shown);
    if (!shown) return;

    float front = rearZ;
    if (const Camera* viewer = Camera::main()) {
        const float reach = viewer->transform()->position().z + lead;
        if (reach < rearZ) front = rearZ - tileLength * std::ceil((rearZ - reach) / tileLength);
    }
    // Never past the road's beginning, which has land of its own behind it.
    front = std::max(front, startZ + length);
    const Vector3 at(0, 0, front - length);
    if (transform()->position() != at) transform()->SetPosition(at);

    // The land behind the rear patch is the other kind: the two take turns.
    const bool rearDesert = rear->name.find('1') != std::string::npos;
    const int desert = rearDesert ? 0 : 1;
    if (desert == looksDesert_) return;
    looksDesert_ = desert;
    for (const Ref<MeshRenderer>& tile : groundTiles)
        if (MeshRenderer* r = tile.Get()) r->SetSharedMaterial(desert ? desertLook : forestLook);
    const GroundSurface* from = (desert ? desertSurface : forestSurface).Get();
    if (GroundSurface* to = surface.Get(); from && to) {
        to->grip = from->grip;
        to->rollingResistance = from->rollingResistance;
        to->speedResistance = from->speedResistance;
    }
}

}  // namespace torvan
