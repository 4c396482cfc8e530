#include "game/scenes/Terrain.h"

#include <cmath>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/vehicle/GroundSurface.h"
#include "game/trip/RoadBehind.h"
#include "game/scenes/SceneBuilding.h"

namespace torvan::terrain {
namespace {

using build::Child;
using build::Draw;
using build::Solid;

// Cells no wider than this keep the fog right at their corners (the renderer works it out per
// vertex on ground this fine).
constexpr float kCell = 60;
constexpr int kRows = 5;

// How high the hills beyond the fence rise: enough to break the line of the horizon, low enough
// to stay under the fog from the road.
constexpr float kHillHeight = 14;
constexpr float kHillsFrom = kFenceAt + 40;
constexpr float kHillsFull = kFenceAt + 300;

// Ground height beyond the fence. It repeats along z every `length`, so tiles laid end to end
// meet without a seam, and it is zero inside the band, where the colliders are flat.
float HillHeight(float x, float z, float length) {
    const float ax = std::abs(x);
    if (ax <= kHillsFrom) return 0;
    const float rise = Mathf::SmoothStep(0, 1, (ax - kHillsFrom) / (kHillsFull - kHillsFrom));
    const float along = 2 * Mathf::PI * z / length;
    const float h = 0.55f + 0.25f * std::sin(ax / 97.0f + along) + 0.2f * std::sin(ax / 41.0f - 2 * along + 1.3f);
    return kHillHeight * rise * h;
}

// One region of the ground tile, from x0 to x1 across, in one tint.
void AddRegion(Mesh& m, float x0, float x1, float length, Color tint) {
    const int columns = std::max(1, static_cast<int>(std::ceil((x1 - x0) / kCell)));
    const auto base = static_cast<uint32_t>(m.vertices.size());
    const auto nx = static_cast<uint32_t>(columns);
    for (int iz = 0; iz <= kRows; ++iz)
        for (int ix = 0; ix <= columns; ++ix) {
            const float x = x0 + (x1 - x0) * static_cast<float>(ix) / static_cast<float>(columns);
            const float z = (static_cast<float>(iz) / kRows - 0.5f) * length;
            m.vertices.push_back(Vector3(x, HillHeight(x, z, length), z));
            m.colors.push_back(tint);
        }
    for (uint32_t iz = 0; iz < kRows; ++iz)
        for (uint32_t ix = 0; ix < nx; ++ix) {
            const uint32_t p00 = base + iz * (nx + 1) + ix, p10 = p00 + 1, p01 = p00 + nx + 1, p11 = p01 + 1;
            m.indices.insert(m.indices.end(), {p00, p01, p11, p00, p11, p10});
        }
}

std::shared_ptr<Mesh> GroundTileMesh(float length) {
    auto m = std::make_shared<Mesh>();
    m->name = "LandTile";
    // The rough bands are separate regions, so their edges are sharp lines a driver can see
    // coming rather than a blur across a cell.
    const Color plain = Color::white(), rough(0.74f, 0.68f, 0.62f, 1), far(0.93f, 0.92f, 0.9f, 1);
    AddRegion(*m, -kLandHalfWidth, -kFenceAt, length, far);
    AddRegion(*m, -kFenceAt, -kRoughFrom, length, rough);
    AddRegion(*m, -kRoughFrom, kRoughFrom, length, plain);
    AddRegion(*m, kRoughFrom, kFenceAt, length, rough);
    AddRegion(*m, kFenceAt, kLandHalfWidth, length, far);
    m->RecalculateNormals();
    m->RecalculateBounds();
    return m;
}

void AppendBox(Mesh& m, const Vector3& center, const Vector3& size) {
    static const std::shared_ptr<Mesh> unit = Mesh::Box(Vector3::one());
    const auto base = static_cast<uint32_t>(m.vertices.size());
    for (std::size_t i = 0; i < unit->vertices.size(); ++i) {
        const Vector3& v = unit->vertices[i];
        m.vertices.push_back(center + Vector3(v.x * size.x, v.y * size.y, v.z * size.z));
        m.normals.push_back(unit->normals[i]);
    }
    for (uint32_t i : unit->indices) m.indices.push_back(base + i);
}

constexpr float kFenceHeight = 1.6f;  // above a standing jump, so the fence holds the player too

// Posts and two rails along z, centred: few vertices, as the software rasteriser shades them on
// the game's own thread. The rails come in pieces short enough for the fog to be right along them.
std::shared_ptr<Mesh> FenceMesh(float length) {
    auto m = std::make_shared<Mesh>();
    m->name = "Fence";
    const int posts = std::max(1, static_cast<int>(std::lround(length / 12)));
    const float spacing = length / static_cast<float>(posts);
    for (int i = 0; i < posts; ++i)
        AppendBox(*m, Vector3(0, kFenceHeight * 0.5f, -length * 0.5f + (static_cast<float>(i) + 0.5f) * spacing),
                  Vector3(0.14f, kFenceHeight, 0.14f));
    const int pieces = std::max(1, static_cast<int>(std::lround(length / 50)));
    const float piece = length / static_cast<float>(pieces);
    for (float y : {0.7f, 1.45f})
        for (int i = 0; i < pieces; ++i)
            AppendBox(*m, Vector3(0.09f, y, -length * 0.5f + (static_cast<float>(i) + 0.5f) * piece),
                      Vector3(0.05f, 0.12f, piece));
    m->RecalculateBounds();
    return m;
}

BoxCollider* SolidBox(GameObject* o, const Vector3& size, const Vector3& center) {
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->center = center;
    return box;
}

}  // namespace

void TiledBox(GameObject* o, float width, float length, float tile, float height, float top) {
    const int tiles = std::max(1, static_cast<int>(std::lround(length / tile)));
    const float each = length / static_cast<float>(tiles);
    for (int t = 0; t < tiles; ++t)
        SolidBox(o, Vector3(width, height, each),
                 Vector3(0, top - height * 0.5f, (static_cast<float>(t) + 0.5f) * each - length * 0.5f));
}

Look MakeLook(float tileLength) {
    Look look;
    look.tileLength = tileLength;
    look.ground = GroundTileMesh(tileLength);
    look.fence = FenceMesh(tileLength);
    look.fenceWood = Solid("FenceWood", Color(0.42f, 0.31f, 0.2f, 1));
    look.barrier = Solid("Barrier", Color(0.8f, 0.12f, 0.1f, 1));
    look.barrierStripe = Solid("BarrierStripe", Color(0.95f, 0.95f, 0.92f, 1));
    return look;
}

void MakeRough(GroundSurface& surface) {
    surface.grip = kRoughGrip;
    surface.rollingResistance = kRoughRollingResistance;
    surface.speedResistance = kRoughSpeedResistance;
}

void AddBandEdges(Scene& scene, GameObject* ground, float length, const Look& look) {
    const int tiles = std::max(1, static_cast<int>(std::lround(length / look.tileLength)));
    for (float side : {-1.0f, 1.0f}) {
        // The rough ground reaches out under the land beyond the fence as well: should anything
        // ever get past the fence it still has ground under it.
        const float roughWidth = kLandHalfWidth - kRoughFrom;
        GameObject* rough = Child(scene, ground, side < 0 ? "RoughLeft" : "RoughRight",
                                  Vector3(side * (kRoughFrom + roughWidth * 0.5f), 0, 0));
        TiledBox(rough, roughWidth, length, look.tileLength);
        MakeRough(*rough->AddComponent<GroundSurface>());

        // Thick, so a car flung at it can't be pushed through in one physics step.
        GameObject* fence = Child(scene, ground, side < 0 ? "FenceLeft" : "FenceRight", Vector3(side * kFenceAt, 0, 0));
        for (int t = 0; t < tiles; ++t) {
            const float tz = (static_cast<float>(t) + 0.5f) * look.tileLength - length * 0.5f;
            GameObject* run = Child(scene, fence, "FenceTile", Vector3(0, 0, tz));
            // A tile long, as the ground is (see TiledBox).
            SolidBox(run, Vector3(4, kFenceHeight, look.tileLength), Vector3(-2, kFenceHeight * 0.5f, 0));
            // The rails face the road.
            if (side > 0) run->transform()->SetLocalEulerAngles(Vector3(0, 180, 0));
            Draw(run, look.fence, look.fenceWood);
        }
    }
}

GameObject* MakeRoadStart(Scene& scene, const Look& look, float roadHalfWidth, const std::shared_ptr<Material>& land,
                          const std::shared_ptr<Material>& asphalt, const GroundSurface& landSurface) {
    GameObject* start = scene.CreateGameObject("RoadStart");

    // The land behind: the same ground as along the road, the band's edges included.
    GameObject* ground = Child(scene, start, "Ground", Vector3(0, 0, -kLandBehindStart * 0.5f));
    TiledBox(ground, kRoughFrom * 2, kLandBehindStart, look.tileLength);
    auto* surface = ground->AddComponent<GroundSurface>();
    surface->grip = landSurface.grip;
    surface->rollingResistance = landSurface.rollingResistance;
    surface->speedResistance = landSurface.speedResistance;
    const int tiles = static_cast<int>(std::lround(kLandBehindStart / look.tileLength));
    for (int t = 0; t < tiles; ++t) {
        const float tz = (static_cast<float>(t) + 0.5f) * look.tileLength - kLandBehindStart * 0.5f;
        Draw(Child(scene, ground, "GroundTile", Vector3(0, 0, tz)), look.ground, land);
    }
    AddBandEdges(scene, ground, kLandBehindStart, look);

    // The fence across the band behind the road's beginning, its collider behind its rails.
    GameObject* across = Child(scene, start, "StartFence", Vector3(0, 0, -kStartFenceBehind));
    for (float x = -kFenceAt + 100; x < kFenceAt; x += 200)
        SolidBox(across, Vector3(200, kFenceHeight, 4), Vector3(x, kFenceHeight * 0.5f, -2));
    GameObject* rails = Child(scene, across, "Rails", Vector3());
    rails->transform()->SetLocalEulerAngles(Vector3(0, 90, 0));
    Draw(rails, FenceMesh(kFenceAt * 2), look.fenceWood);

    // Where the asphalt ends: a round place to turn the car, and a striped barrier across.
    Draw(Child(scene, start, "TurningPlace", Vector3(0, 0.005f, -1)), Mesh::Cylinder(roadHalfWidth + 2, 0.01f, 32),
         asphalt);
    GameObject* barrier = Child(scene, start, "Barrier", Vector3(0, 0, -7));
    const float span = roadHalfWidth * 2 + 1;
    SolidBox(barrier, Vector3(span + 0.3f, 1.1f, 0.3f), Vector3(0, 0.55f, 0));
    for (float side : {-1.0f, 1.0f})
        Draw(Child(scene, barrier, "Post", Vector3(side * span * 0.5f, 0.55f, 0)),
             Mesh::Box(Vector3(0.15f, 1.1f, 0.15f)), look.fenceWood);
    Draw(Child(scene, barrier, "Board", Vector3(0, 0.85f, 0)), Mesh::Box(Vector3(span, 0.32f, 0.08f)), look.barrier);
    auto stripes = std::make_shared<Mesh>();
    stripes->name = "BarrierStripes";
    for (float x = -span * 0.5f + 0.4f; x < span * 0.5f - 0.2f; x += 0.8f)
        for (float face : {-1.0f, 1.0f}) AppendBox(*stripes, Vector3(x, 0, face * 0.045f), Vector3(0.35f, 0.3f, 0.01f));
    stripes->RecalculateBounds();
    Draw(Child(scene, barrier, "Stripes", Vector3(0, 0.85f, 0)), stripes, look.barrierStripe);
    return start;
}

RoadBehind* MakeRoadBehind(Scene& scene, const Look& look, float length, float roadHalfWidth,
                           const std::shared_ptr<Mesh>& road, const std::shared_ptr<Mesh>& markings,
                           const std::shared_ptr<Material>& asphalt, const std::shared_ptr<Material>& paint,
                           const std::shared_ptr<Material>& desertLand, const std::shared_ptr<Material>& forestLand) {
    GameObject* root = scene.CreateGameObject("RoadBehind");
    auto* behind = root->AddComponent<RoadBehind>();
    behind->length = length;
    behind->tileLength = look.tileLength;
    behind->desertLook = desertLand;
    behind->forestLook = forestLand;
    GameObject* stretch = Child(scene, root, "Stretch", Vector3());
    behind->stretch = stretch;

    GameObject* ground = Child(scene, stretch, "Ground", Vector3(0, 0, length * 0.5f));
    TiledBox(ground, kRoughFrom * 2, length, look.tileLength);
    behind->surface = ground->AddComponent<GroundSurface>();
    GameObject* asphaltStrip = Child(scene, stretch, "Road", Vector3(0, 0.01f, length * 0.5f));
    TiledBox(asphaltStrip, roadHalfWidth * 2, length, look.tileLength);
    const int tiles = std::max(1, static_cast<int>(std::lround(length / look.tileLength)));
    for (int t = 0; t < tiles; ++t) {
        const float tz = (static_cast<float>(t) + 0.5f) * look.tileLength - length * 0.5f;
        behind->groundTiles.emplace_back(Draw(Child(scene, ground, "GroundTile", Vector3(0, 0, tz)), look.ground, desertLand));
        GameObject* roadTile = Child(scene, asphaltStrip, "RoadTile", Vector3(0, 0, tz));
        Draw(roadTile, road, asphalt);
        Draw(Child(scene, roadTile, "LaneMarkings", Vector3()), markings, paint);
    }
    AddBandEdges(scene, ground, length, look);
    stretch->SetActive(false);
    return behind;
}

}  // namespace torvan::terrain
