#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/math/Matrix4x4.h"
#include "engine/render/GeometryCache.h"

namespace torvan {

class Camera;
class Material;
class RenderSystem;

/// Every visible renderer that shares one geometry and one material: one instanced draw.
struct RenderBatch {
    uint32_t geometry = GeometryCache::kNone;
    const Material* material = nullptr;  ///< null draws the "missing material" colour
    uint32_t firstInstance = 0;          ///< into RenderQueue::instances()
    uint32_t instanceCount = 0;
    bool transparent = false;  ///< "_Color" alpha below 1: drawn after the opaque batches
    float size = 0;            ///< the largest instance's world box, half diagonal, metres
};

/// Turns a render system's mesh renderers into the batches a camera sees: active, enabled, on a
/// layer the camera draws, with a mesh, and inside its view frustum. Opaque batches come first,
/// smallest objects first: the car and the props then cover the road and the ground before those
/// are drawn, so the pixels they hide fail the depth test instead of being shaded twice (what a
/// software rasteriser spends most on). The order depends only on the scene, never on addresses,
/// so the same scene gives the same picture.
/// Keeps its lists between frames: once warmed up, Build allocates nothing unless new meshes appear.
class RenderQueue {
public:
    /// Rebuilds the batches for `camera` at `aspect` (width over height), leaving out whatever lies
    /// wholly beyond `maxDistance` metres from the eye.
    void Build(const RenderSystem& system, const Camera& camera, float aspect,
               float maxDistance = std::numeric_limits<float>::infinity());
    const std::vector<RenderBatch>& batches() const { return batches_; }
    /// Object-to-world matrices, batch after batch.
    const std::vector<Matrix4x4>& instances() const { return instances_; }
    /// Renderers left out by the frustum test in the last Build.
    int culled() const { return culled_; }
    GeometryCache& geometry() { return geometry_; }

private:
    struct Item {
        const Material* material;
        uint32_t materialRank;  // order the material was first met in this frame's renderer walk
        uint32_t geometry;
        uint32_t order;  // the renderer's place in that walk
        bool transparent;
        float size;
        Matrix4x4 world;
    };
    uint32_t RankOf(const Material* material);

    GeometryCache geometry_;
    std::vector<const Material*> materials_;
    std::vector<Item> items_;
    std::vector<RenderBatch> batches_;
    std::vector<Matrix4x4> instances_;
    int culled_ = 0;
    int framesSinceSweep_ = 0;
};

}  // namespace torvan
