#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"

namespace torvan {

class Material;
class Mesh;

/// Draws a shared mesh with one material per submesh (most meshes have one).
class MeshRenderer final : public Component {
public:
    std::shared_ptr<Mesh> mesh;
    /// The materials as assigned, possibly shared with other renderers.
    std::vector<std::shared_ptr<Material>> sharedMaterials;
    bool castShadows = true;
    bool receiveShadows = true;

    /// The first assigned material, or null.
    std::shared_ptr<Material> sharedMaterial() const;
    /// Puts `material` in the first slot, as a shared material (material() will copy it).
    void SetSharedMaterial(std::shared_ptr<Material> material);

    /// This renderer's own first material: on first use the shared one is copied, so changes
    /// made through it reach no other renderer. A copy made by Instantiate copies again.
    std::shared_ptr<Material> material();
    /// Puts a material this renderer treats as its own in the first slot (material() won't copy it).
    void SetMaterial(std::shared_ptr<Material> material);
    /// Every slot as this renderer's own, copying the shared ones as material() does.
    std::vector<std::shared_ptr<Material>> materials();
    void SetMaterials(std::vector<std::shared_ptr<Material>> materials);

    /// Seen by an enabled camera as of the last rendered frame.
    bool isVisible() const { return runtime_.visible; }
    /// The mesh's box in world space (grows to hold it when rotated); empty without a mesh.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    struct Runtime {
        bool visible = false;
        std::vector<std::weak_ptr<Material>> owned;  // made here or given as this renderer's own
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) = delete;
    };
    bool Owns(const std::shared_ptr<Material>& material) const;
    void Adopt(const std::shared_ptr<Material>& material);
    std::shared_ptr<Material> OwnSlot(std::size_t slot);
    /// Records visibility and tells this object's other components when it changes.
    void SetVisible(bool visible);

    Runtime runtime_;

private:
    Bounds ComputeBounds() const;
    mutable Bounds cachedBounds_;
    mutable Bounds boundsLocal_;
    mutable uint64_t boundsStamp_ = ~uint64_t(0);
    mutable const Mesh* boundsMesh_ = nullptr;
};

}  // namespace torvan
