#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"

namespace torvan {

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (sharedMaterials.empty()) {
        sharedMaterials.push_back(std::move(material));
    } else {
        sharedMaterials.front() = std::move(material);
    }
}

bool MeshRenderer::Owns(const std::shared_ptr<Material>& material) const {
    // Weak, so a freed material whose address is reused is never mistaken for ours.
    return std::any_of(runtime_.owned.begin(), runtime_.owned.end(),
                       [&](const std::weak_ptr<Material>& w) { return w.lock() == material; });
}

void MeshRenderer::Adopt(const std::shared_ptr<Material>& material) {
    if (!material || Owns(material)) return;
    std::erase_if(runtime_.owned, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    runtime_.owned.push_back(material);
}

std::shared_ptr<Material> MeshRenderer::OwnSlot(std::size_t slot) {
    if (slot >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
    std::shared_ptr<Material>& m = sharedMaterials[slot];
    if (m && Owns(m)) return m;
    if (m) {
        auto own = std::make_shared<Material>(*m);
        own->name += " (Instance)";
        m = std::move(own);
    } else {
        m = std::make_shared<Material>();
    }
    Adopt(m);
    return m;
}

std::shared_ptr<Material> MeshRenderer::material() { return OwnSlot(0); }

void MeshRenderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
    Adopt(sharedMaterials.front());
}

std::vector<std::shared_ptr<Material>> MeshRenderer::materials() {
    for (std::size_t i = 0; i < sharedMaterials.size(); ++i) OwnSlot(i);
    return sharedMaterials;
}

void MeshRenderer::SetMaterials(std::vector<std::shared_ptr<Material>> materials) {
    sharedMaterials = std::move(materials);
    for (auto& m : sharedMaterials) Adopt(m);
}

Bounds MeshRenderer::bounds() const {
    if (!mesh) return Bounds(transform()->position(), Vector3::zero());
    const Transform* t = transform();
    // Most of a scene stands still: its box is worked out again only after it (or anything above
    // it) moved, or its mesh changed shape.
    const Bounds& meshBox = mesh->bounds();
    if (boundsStamp_ == t->changeStamp() && boundsMesh_ == mesh.get() && boundsLocal_.center == meshBox.center &&
        boundsLocal_.extents == meshBox.extents)
        return cachedBounds_;
    boundsStamp_ = t->changeStamp();
    boundsMesh_ = mesh.get();
    boundsLocal_ = meshBox;
    cachedBounds_ = ComputeBounds();
    return cachedBounds_;
}

Bounds MeshRenderer::ComputeBounds() const {
    const Transform* t = transform();
    const Matrix4x4 m = Matrix4x4::TRS(t->position(), t->rotation(), t->lossyScale());
    const Bounds& local = mesh->bounds();
    Bounds world;
    world.center = m.MultiplyPoint3x4(local.center);
    // Each world half-size is the sum of the local half-sizes projected onto that axis.
    for (int row = 0; row < 3; ++row) {
        world.extents[row] = std::fabs(m(row, 0)) * local.extents.x + std::fabs(m(row, 1)) * local.extents.y +
                             std::fabs(m(row, 2)) * local.extents.z;
    }
    return world;
}

void MeshRenderer::SetVisible(bool visible) {
    if (runtime_.visible == visible) return;
    runtime_.visible = visible;
    // The callbacks may add, remove or disable components; hold them by reference. Things come
    // into and out of view all through a drive, so the list is kept rather than made each time
    // (a callback that changes another renderer's visibility gets a list of its own).
    static std::vector<Ref<Component>> kept;
    static bool inUse = false;
    std::vector<Ref<Component>> nested;
    std::vector<Ref<Component>>& others = inUse ? nested : kept;
    const bool outermost = !inUse;
    inUse = true;
    others.clear();
    for (auto& c : gameObject()->components())
        if (c.get() != this) others.emplace_back(c.get());
    for (auto& ref : others) {
        Component* c = ref.Get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (visible) {
            c->OnBecameVisible();
        } else {
            c->OnBecameInvisible();
        }
    }
    others.clear();
    if (outermost) inUse = false;
}

void MeshRenderer::OnEnable() {
    boundsStamp_ = ~uint64_t(0);  // a copy must not trust its original's box
    RenderSystem::Get().Register(this);
}

void MeshRenderer::OnDisable() {
    SetVisible(false);
    RenderSystem::Get().Unregister(this);
}

}  // namespace torvan
