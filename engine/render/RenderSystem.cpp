/*
 * Keeps weak lists of cameras, lights and renderers and, in a drawn frame, tells each live mesh
 * renderer whether some camera sees it. Render first reduces the active cameras to six planes and
 * a layer mask each in views_, then tests the renderers' boxes against those views. List entries
 * can go dead at any time, so readers check Get() first; dead ones stay until the next Unregister
 * on that list.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace torvan {

namespace {

template <class T>
std::vector<T*> Live(const std::vector<Ref<T>>& list) {
    std::vector<T*> out;
    for (auto& r : list)
        if (T* p = r.Get()) out.push_back(p);
    return out;
}

// Scans the whole list so that an item registered twice stays listed once, in its first place.
template <class T>
void Add(std::vector<Ref<T>>& list, T* item) {
    for (auto& r : list)
        if (r.Get() == item) return;
    list.emplace_back(item);
}

template <class T>
void Remove(std::vector<Ref<T>>& list, T* item) {
    // Sweeps out dead references along with the item, as Add leaves them in; the rest keep their
    // order.
    std::erase_if(list, [item](const Ref<T>& r) { return !r || r.Get() == item; });
}

// Gribb and Hartmann: the frustum's six planes are sums and differences of the rows of the
// view-projection matrix, worked out once per camera rather than once per box.
void FrustumPlanes(const Matrix4x4& vp, float (&planes)[6][4]) {
    int k = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {1.0f, -1.0f}) {
            // Row 3 gives clip w and row 0 clip x, so their sum is w + x >= 0 and their difference
            // w - x >= 0. The planes aren't normalised: only the sign of the result counts.
            for (int c = 0; c < 4; ++c) planes[k][c] = vp(3, c) + side * vp(axis, c);
            ++k;
        }
    }
}

// A box is outside when its corner furthest along some plane's normal is still behind that plane.
bool Intersects(const float (&planes)[6][4], const Bounds& box) {
    const Vector3& c = box.center;
    const Vector3& e = box.extents;
    for (const auto& p : planes) {
        // With plane (1, 0, 0, 5) and an x extent of 2, a centre at x = -6 gives -6 + 5 + 2 = 1
        // and passes; at -8 it gives -1 and is outside.
        const float reach = std::fabs(p[0]) * e.x + std::fabs(p[1]) * e.y + std::fabs(p[2]) * e.z;
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] + reach < 0) return false;
    }
    // A box near a frustum corner can pass all six tests while out of view, so the answer errs
    // towards visible.
    return true;
}

}  // namespace

RenderSystem::RenderSystem(Engine& /*engine*/) { settings_.skybox = RenderSettings::CreateDefaultSkybox(); }

RenderSystem::~RenderSystem() = default;

RenderSystem& RenderSystem::Get() {
    Engine* e = Engine::Current();
    assert(e && "rendering needs an engine");
    return e->System<RenderSystem>();
}

void RenderSystem::SetScreenSize(int width, int height) {
    // Ignoring empty sizes keeps screenAspect from dividing by zero.
    if (width > 0 && height > 0) {
        width_ = width;
        height_ = height;
    }
}

std::vector<Camera*> RenderSystem::cameras() const { return Live(cameras_); }
std::vector<Light*> RenderSystem::lights() const { return Live(lights_); }
std::vector<MeshRenderer*> RenderSystem::meshRenderers() const { return Live(meshRenderers_); }
std::vector<LineRenderer*> RenderSystem::lineRenderers() const { return Live(lineRenderers_); }

void RenderSystem::Register(Camera* camera) { Add(cameras_, camera); }
void RenderSystem::Unregister(Camera* camera) { Remove(cameras_, camera); }
void RenderSystem::Register(Light* light) { Add(lights_, light); }
void RenderSystem::Unregister(Light* light) { Remove(lights_, light); }
void RenderSystem::Register(MeshRenderer* renderer) { Add(meshRenderers_, renderer); }
void RenderSystem::Unregister(MeshRenderer* renderer) { Remove(meshRenderers_, renderer); }
void RenderSystem::Register(LineRenderer* renderer) { Add(lineRenderers_, renderer); }
void RenderSystem::Unregister(LineRenderer* renderer) { Remove(lineRenderers_, renderer); }

void RenderSystem::Render() {
    if (!framesDrawn_) return;
    views_.clear();
    for (const Ref<Camera>& ref : cameras_) {
        Camera* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        View& v = views_.emplace_back();
        // World to camera to clip, so the planes come out in world space, like the boxes.
        FrustumPlanes(c->projectionMatrix() * c->worldToCameraMatrix(), v.planes);
        v.mask = static_cast<unsigned>(c->cullingMask);
    }
    // Visibility callbacks may enable or destroy renderers; check the ones there were at the start.
    visibilityScratch_.assign(meshRenderers_.begin(), meshRenderers_.end());
    // Walks a copy, because a callback that registers or unregisters a renderer changes
    // meshRenderers_ mid-loop.
    for (const Ref<MeshRenderer>& ref : visibilityScratch_) {
        MeshRenderer* r = ref.Get();
        if (!r) continue;
        bool seen = false;
        if (r->isActiveAndEnabled() && r->mesh) {
            const Bounds box = r->bounds();
            // The mask keeps the shift within 0..31: layer 40 would count as layer 8.
            const unsigned layerBit = 1u << (r->gameObject()->layer & 31);
            for (const View& v : views_) {
                if ((v.mask & layerBit) && Intersects(v.planes, box)) {
                    seen = true;
                    break;
                }
            }
        }
        // Also reached by disabled or meshless renderers, which are thereby marked unseen.
        r->SetVisible(seen);
    }
}

}  // namespace torvan
