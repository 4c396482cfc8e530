#include "engine/render/GeometryCache.h"

#include <cstring>

#include "engine/render/Mesh.h"

namespace torvan {
namespace {

// FNV-1a over the raw bytes: floats compare bit for bit, which is what "same mesh" means here.
template <class T>
void HashBytes(uint64_t& h, const std::vector<T>& data) {
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t n = data.size() * sizeof(T);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    h ^= n;
    h *= 1099511628211ull;
}

uint64_t ContentHash(const Mesh& m) {
    uint64_t h = 14695981039346656037ull;
    HashBytes(h, m.vertices);
    HashBytes(h, m.normals);
    HashBytes(h, m.colors);
    HashBytes(h, m.indices);
    return h;
}

bool SameContent(const Mesh& a, const Mesh& b) {
    auto same = [](const auto& x, const auto& y) {
        return x.size() == y.size() &&
               (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(x[0])) == 0);
    };
    return same(a.vertices, b.vertices) && same(a.normals, b.normals) && same(a.colors, b.colors) &&
           same(a.indices, b.indices);
}

}  // namespace

uint32_t GeometryCache::Acquire(const std::shared_ptr<Mesh>& mesh) {
    if (!mesh || mesh->indices.size() < 3 || mesh->vertices.empty()) return kNone;
    auto it = meshes_.find(mesh.get());
    if (it != meshes_.end()) {
        MeshEntry& e = it->second;
        if (!e.mesh.expired() && e.vertexCount == mesh->vertices.size() &&
            e.indexCount == mesh->indices.size())
            return e.geometry;
        // Another mesh at a freed one's address, or this one reshaped: key it afresh.
        Unuse(e.geometry);
        meshes_.erase(it);
    }
    const uint32_t geometry = Intern(mesh);
    meshes_.emplace(mesh.get(), MeshEntry{mesh, geometry, mesh->vertices.size(), mesh->indices.size()});
    return geometry;
}

uint32_t GeometryCache::Intern(const std::shared_ptr<Mesh>& mesh) {
    const uint64_t hash = ContentHash(*mesh);
    if (auto found = byHash_.find(hash); found != byHash_.end()) {
        Geometry& g = geometries_[found->second];
        std::shared_ptr<Mesh> source = g.source.lock();
        if (!source) {
            // The mesh it was uploaded from is gone but others with its content draw on; this
            // one can stand in as the source.
            g.source = mesh;
            ++g.users;
            return found->second;
        }
        if (SameContent(*source, *mesh)) {
            ++g.users;
            return found->second;
        }
        // A hash collision: the newcomer gets a geometry of its own, not found by hash.
    }
    uint32_t id;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
    } else {
        id = static_cast<uint32_t>(geometries_.size());
        geometries_.emplace_back();
    }
    geometries_[id] = Geometry{mesh, hash, 1};
    byHash_.emplace(hash, id);
    pending_.push_back(id);
    ++live_;
    return id;
}

void GeometryCache::Unuse(uint32_t geometry) {
    Geometry& g = geometries_[geometry];
    if (--g.users > 0) return;
    if (auto found = byHash_.find(g.hash); found != byHash_.end() && found->second == geometry)
        byHash_.erase(found);
    g = Geometry{};
    free_.push_back(geometry);
    std::erase(pending_, geometry);
    --live_;
    released_.push_back(geometry);
}

void GeometryCache::Sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.mesh.expired()) {
            Unuse(it->second.geometry);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

std::shared_ptr<Mesh> GeometryCache::SourceOf(uint32_t geometry) const {
    if (geometry >= geometries_.size()) return nullptr;
    if (auto source = geometries_[geometry].source.lock()) return source;
    // The first source died; any live mesh with this geometry will do.
    for (const auto& [ptr, e] : meshes_)
        if (e.geometry == geometry)
            if (auto m = e.mesh.lock()) return m;
    return nullptr;
}

}  // namespace torvan
