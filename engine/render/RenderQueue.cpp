#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace torvan {
namespace {

// Dead meshes are only found by walking the cache, so walk it now and then rather than every frame.
constexpr int kSweepInterval = 60;

// The six planes of a view-projection matrix (Gribb and Hartmann), each as a·p + d >= 0 inside.
struct Frustum {
    float planes[6][4];

    explicit Frustum(const Matrix4x4& vp) {
        int k = 0;
        for (int axis = 0; axis < 3; ++axis) {
            for (float side : {1.0f, -1.0f}) {
                for (int c = 0; c < 4; ++c) planes[k][c] = vp(3, c) + side * vp(axis, c);
                ++k;
            }
        }
    }

    // A world box (centre, half size) is outside when its corner furthest along some plane's
    // normal is still behind it.
    bool Sees(const Vector3& c, const Vector3& e) const {
        for (const auto& p : planes) {
            const float reach = std::fabs(p[0]) * e.x + std::fabs(p[1]) * e.y + std::fabs(p[2]) * e.z;
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] + reach < 0) return false;
        }
        return true;
    }
};

bool IsTransparent(const Material* m) {
    if (!m) return false;
    auto it = m->colors().find("_Color");
    return it != m->colors().end() && it->second.a < 0.999f;
}

}  // namespace

uint32_t RenderQueue::RankOf(const Material* material) {
    // Few materials per scene; a linear walk beats hashing at this size and allocates nothing.
    for (std::size_t i = 0; i < materials_.size(); ++i)
        if (materials_[i] == material) return static_cast<uint32_t>(i);
    materials_.push_back(material);
    return static_cast<uint32_t>(materials_.size() - 1);
}

void RenderQueue::Build(const RenderSystem& system, const Camera& camera, float aspect, float maxDistance) {
    if (++framesSinceSweep_ >= kSweepInterval) {
        framesSinceSweep_ = 0;
        geometry_.Sweep();
    }
    items_.clear();
    materials_.clear();
    batches_.clear();
    instances_.clear();
    culled_ = 0;

    const Frustum frustum(camera.projectionMatrix(aspect) * camera.worldToCameraMatrix());
    const auto mask = static_cast<unsigned>(camera.cullingMask);
    // Whatever lies wholly inside the fog is drawn in the fog's colour alone, which the sky
    // below the horizon already shows: it is left out like something past the far plane.
    const Vector3 eye = camera.transform()->position();
    const float fogged = std::min(system.settings().FogOpaqueDistance(), maxDistance);
    const float foggedSqr = fogged * fogged;
    for (const Ref<MeshRenderer>& ref : system.meshRendererRefs()) {
        MeshRenderer* r = ref.Get();
        if (!r || !r->mesh || !r->isActiveAndEnabled()) continue;
        if (!(mask & (1u << (r->gameObject()->layer & 31)))) continue;
        // Before the frustum test: every shape in the scene is uploaded up front, so none costs
        // an upload (or an allocation) the moment it comes into view.
        const uint32_t geometry = geometry_.Acquire(r->mesh);
        if (geometry == GeometryCache::kNone) continue;
        const Transform* t = r->transform();
        const Matrix4x4 world = Matrix4x4::TRS(t->position(), t->rotation(), t->lossyScale());
        const Bounds& local = r->mesh->bounds();
        const Vector3 centre = world.MultiplyPoint3x4(local.center);
        Vector3 extents;
        for (int row = 0; row < 3; ++row)
            extents[row] = std::fabs(world(row, 0)) * local.extents.x +
                           std::fabs(world(row, 1)) * local.extents.y +
                           std::fabs(world(row, 2)) * local.extents.z;
        if (!frustum.Sees(centre, extents)) {
            ++culled_;
            continue;
        }
        if (std::isfinite(fogged)) {
            Vector3 nearest;
            for (int axis = 0; axis < 3; ++axis)
                nearest[axis] = std::clamp(eye[axis], centre[axis] - extents[axis], centre[axis] + extents[axis]);
            if ((nearest - eye).sqrMagnitude() > foggedSqr) {
                ++culled_;
                continue;
            }
        }
        const Material* material = r->sharedMaterials.empty() ? nullptr : r->sharedMaterials.front().get();
        items_.push_back({material, RankOf(material), geometry, static_cast<uint32_t>(items_.size()),
                          IsTransparent(material), extents.magnitude(), world});
    }

    // Opaque before transparent, then by material, then by geometry: equal runs are one batch.
    // The walk order breaks ties, so coplanar surfaces always draw in the same order.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.materialRank != b.materialRank) return a.materialRank < b.materialRank;
        if (a.geometry != b.geometry) return a.geometry < b.geometry;
        return a.order < b.order;
    });
    for (const Item& item : items_) {
        if (batches_.empty() || batches_.back().material != item.material ||
            batches_.back().geometry != item.geometry) {
            batches_.push_back({item.geometry, item.material, static_cast<uint32_t>(instances_.size()), 0,
                                item.transparent, 0});
        }
        RenderBatch& b = batches_.back();
        ++b.instanceCount;
        b.size = std::max(b.size, item.size);
        instances_.push_back(item.world);
    }
    // Small before large among the opaque; ties keep the material order, so the result is the
    // same every run.
    auto opaqueEnd =
        std::find_if(batches_.begin(), batches_.end(), [](const RenderBatch& b) { return b.transparent; });
    std::sort(batches_.begin(), opaqueEnd, [](const RenderBatch& a, const RenderBatch& b) {
        if (a.size != b.size) return a.size < b.size;
        return a.firstInstance < b.firstInstance;
    });
}

}  // namespace torvan
