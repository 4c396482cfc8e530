#pragma once
// The land round the road: ground to the horizon on every side, the band the car and the player
// play in (rough ground, then a fence), the road's beginning, and the stretch kept behind the car.
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace torvan {

class GroundSurface;
class RoadBehind;

namespace terrain {

/// Metres from the road's middle where the rough ground begins on each side.
inline constexpr float kRoughFrom = 250;
/// Metres from the road's middle to the fence that closes the band.
inline constexpr float kFenceAt = 400;
/// Metres from the road's middle the land reaches: the fence plus the fog's whole depth and some,
/// so the edge is never seen from inside the band.
inline constexpr float kLandHalfWidth = 1400;
/// How far behind the road's beginning the land goes.
inline constexpr float kLandBehindStart = 1500;
/// Where the start's cross fence stands behind the road's beginning.
inline constexpr float kStartFenceBehind = 40;

/// What rough ground does to the tyres: loose stones and ruts that hold a car down to a crawl a
/// little way in, so the fence is reached slowly if at all.
inline constexpr float kRoughGrip = 0.5f;
inline constexpr float kRoughRollingResistance = 0.25f;
inline constexpr float kRoughSpeedResistance = 0.06f;

/// The shared meshes and materials of the land, made once per trip.
struct Look {
    std::shared_ptr<Mesh> ground;  ///< one ground tile: the whole width, the rough bands darker
    std::shared_ptr<Mesh> fence;   ///< one tile's length of fence along z
    std::shared_ptr<Material> fenceWood;
    std::shared_ptr<Material> barrier;
    std::shared_ptr<Material> barrierStripe;
    float tileLength = 0;
};

/// `tileLength`: metres along the road of one ground tile (the fence comes in the same lengths).
Look MakeLook(float tileLength);

/// Under `ground` (a stretch's ground object, centred on the stretch, its own collider covering
/// the ground between the rough bands): the rough ground each side and the fences with their
/// colliders, `length` metres along z.
void AddBandEdges(Scene& scene, GameObject* ground, float length, const Look& look);

/// Flat solid boxes under `o`, `width` across and `length` along z, centred on it, their tops at
/// its height: one per `tile` metres. Bullet's sweeps and rays go astray along a single box
/// kilometres long (a body walks into it, a ray finds its top centimetres off), so long ground
/// is made of boxes a tile long.
void TiledBox(GameObject* o, float width, float length, float tile, float height = 1, float top = 0);

/// Makes `surface` rough ground's.
void MakeRough(GroundSurface& surface);

/// The road's beginning at the world's z = 0: a turning place and a barrier where the asphalt
/// ends, a fence across the band a little behind, and the land going on behind it.
GameObject* MakeRoadStart(Scene& scene, const Look& look, float roadHalfWidth,
                          const std::shared_ptr<Material>& land, const std::shared_ptr<Material>& asphalt,
                          const GroundSurface& landSurface);

/// The stretch kept behind the rear patch: `length` metres of land, road and band edges, wired
/// but for the patches it takes after.
RoadBehind* MakeRoadBehind(Scene& scene, const Look& look, float length, float roadHalfWidth,
                           const std::shared_ptr<Mesh>& road, const std::shared_ptr<Mesh>& markings,
                           const std::shared_ptr<Material>& asphalt, const std::shared_ptr<Material>& paint,
                           const std::shared_ptr<Material>& desertLand, const std::shared_ptr<Material>& forestLand);

}  // namespace terrain
}  // namespace torvan
