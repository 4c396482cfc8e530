#pragma once
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/WorldOrigin.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/vehicle/GroundSurface.h"

namespace torvan {

/// The stretch of road and land behind the patch the car is on. The patches only ever move
/// ahead, so once the first has been sent on, the road the car came along would otherwise end a
/// few metres behind it. This stretch sits right behind the rear patch, looking like the land the
/// car has just left; driven back along, it slides back with the car in whole tiles, so its far
/// end stays out in the fog, until it reaches the road's beginning, where it stops. Before the
/// first patch has moved the road's beginning is right behind the car and the stretch is put away.
class RoadBehind : public Component, public IOriginShiftHandler {
public:
    float length = 3000;      ///< metres along the road
    float tileLength = 300;   ///< it slides in steps of whole tiles, so nothing seems to move
    float lead = 1800;        ///< metres it keeps ahead of the viewer while sliding back

    Ref<GameObject> stretch;  ///< everything of the stretch, shown only while it is needed
    float startZ = 0;         ///< world z where the road begins
    Ref<GroundSurface> surface;                 ///< the stretch's own ground, off the road
    Ref<GroundSurface> desertSurface, forestSurface;  ///< the patches' ground it takes after
    std::shared_ptr<Material> desertLook, forestLook;
    std::vector<Ref<MeshRenderer>> groundTiles;

    /// Whether there is road behind the rear patch (false before the first patch has moved).
    bool Shown() const;
    /// World z where the road begins behind the car: the far end of this stretch when shown,
    /// else the road's beginning.
    float RoadBackZ() const;

    void LateUpdate() override;
    void OnOriginShift(const Vector3& offset) override { startZ -= offset.z; }
    /// Places the stretch for where the rear patch and the viewer are now.
    void Place();

private:
    int looksDesert_ = -1;  // which look the tiles have now; -1 before the first
};

}  // namespace torvan
