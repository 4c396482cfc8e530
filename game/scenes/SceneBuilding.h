#pragma once
// Small pieces every scene builder uses: child objects, drawn shapes, plain-coloured materials.
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace torvan::build {

/// A new object under `parent`, at `localPosition` (metres, in the parent's space).
inline GameObject* Child(Scene& scene, GameObject* parent, std::string name, const Vector3& localPosition) {
    GameObject* o = scene.CreateGameObject(std::move(name));
    o->transform()->SetParent(parent->transform(), false);
    o->transform()->SetLocalPosition(localPosition);
    return o;
}

/// Gives `o` a renderer drawing `mesh` in the shared `material`.
inline MeshRenderer* Draw(GameObject* o, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(std::move(material));
    return r;
}

/// The world box round everything drawn under `o` (`o` itself included); empty at `o`'s position
/// when nothing is.
inline Bounds DrawnBounds(GameObject* o) {
    Bounds all(o->transform()->position(), Vector3::zero());
    bool first = true;
    for (MeshRenderer* r : o->GetComponentsInChildren<MeshRenderer>()) {
        if (first)
            all = r->bounds();
        else
            all.Encapsulate(r->bounds());
        first = false;
    }
    return all;
}

/// A lit material of one colour.
inline std::shared_ptr<Material> Solid(const char* name, Color color) {
    auto m = std::make_shared<Material>("Standard", name);
    m->SetColor(color);
    return m;
}

}  // namespace torvan::build
