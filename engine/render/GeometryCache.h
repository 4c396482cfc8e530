#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace torvan {

class Mesh;

/// Which GPU geometry each mesh draws with. Meshes are keyed by address but held weakly, so a
/// mesh that dies drops out (and a new one at the same address is not mistaken for it). Meshes
/// with the same content share one geometry: the scene builders make a fresh cylinder for every
/// cactus, and sharing is what lets them all draw in one instanced call.
///
/// A mesh is taken as fixed once it has been drawn; to change a shape, assign a new Mesh (a mesh
/// whose vertex or index count changes is noticed and re-keyed, edits that keep the counts are not).
class GeometryCache {
public:
    static constexpr uint32_t kNone = UINT32_MAX;

    /// The geometry `mesh` draws with (kNone for a mesh with no triangles). A geometry seen for
    /// the first time is queued in pendingUploads(). Allocates only for meshes not seen before.
    uint32_t Acquire(const std::shared_ptr<Mesh>& mesh);
    /// Forgets meshes that are gone; the geometries no live mesh uses any more go to released().
    void Sweep();

    /// Geometries no mesh uses any more, whose GPU copies can go; the caller clears it. Handle
    /// these before pendingUploads(): a released id may already be reused by a pending one.
    std::vector<uint32_t>& released() { return released_; }
    /// Geometries to upload before drawing, in the order first seen; the caller clears it.
    std::vector<uint32_t>& pendingUploads() { return pending_; }
    /// A live mesh with the geometry's content (for the upload), or null once all are gone.
    std::shared_ptr<Mesh> SourceOf(uint32_t geometry) const;
    /// Geometries in use.
    int geometryCount() const { return live_; }
    /// Meshes known (some may be gone until the next Sweep).
    int meshCount() const { return static_cast<int>(meshes_.size()); }

private:
    struct MeshEntry {
        std::weak_ptr<Mesh> mesh;
        uint32_t geometry;
        std::size_t vertexCount;
        std::size_t indexCount;
    };
    struct Geometry {
        std::weak_ptr<Mesh> source;
        uint64_t hash = 0;
        int users = 0;  // live MeshEntries pointing here
    };
    uint32_t Intern(const std::shared_ptr<Mesh>& mesh);
    void Unuse(uint32_t geometry);

    std::unordered_map<const Mesh*, MeshEntry> meshes_;
    std::unordered_map<uint64_t, uint32_t> byHash_;
    std::vector<Geometry> geometries_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> pending_;
    std::vector<uint32_t> released_;
    int live_ = 0;
};

}  // namespace torvan
