#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// Triangle mesh data, shared between renderers (std::shared_ptr<Mesh>). Front faces wind
/// clockwise seen from outside, the original engine's convention: for a triangle (a, b, c),
/// Cross(b - a, c - a) points out of the surface. The builders centre their shape on the origin.
class Mesh {
public:
    std::string name;
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;   ///< one per vertex, or empty
    std::vector<Color> colors;      ///< one per vertex, or empty
    std::vector<Vector2> uv;        ///< one per vertex, or empty
    std::vector<uint32_t> indices;  ///< three per triangle

    /// The vertices' box, as of the last RecalculateBounds (the builders call it).
    const Bounds& bounds() const { return bounds_; }
    void RecalculateBounds();
    /// Smooth normals: each vertex gets the area-weighted average of its triangles' normals.
    void RecalculateNormals();
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    /// A box with per-face normals (24 vertices); `size` is the full edge lengths, metres.
    static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3::one());
    /// A box with every edge `size` long.
    static std::shared_ptr<Mesh> Cube(float size = 1) { return Box(Vector3::one() * size); }
    /// A UV sphere: `segments` around, half as many rings from pole to pole.
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24);
    /// Upright along Y, capped, `height` tall.
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
    /// Flat in XZ facing +Y, `subdivisions` quads along each side.
    static std::shared_ptr<Mesh> Plane(float width = 10, float length = 10, int subdivisions = 10);
    /// The same with its own number of cells across (x) and along (z).
    static std::shared_ptr<Mesh> Plane(float width, float length, int columns, int rows);
    /// Flat in XY facing -Z (towards a camera that looks along +Z at it), one quad.
    static std::shared_ptr<Mesh> Quad(float width = 1, float height = 1);
    /// Upright along Y, tip up, base capped, `height` tall.
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1, int segments = 24);
    /// Upright along Y; `height` includes both hemispherical caps (at least 2 × radius).
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 24);

private:
    Bounds bounds_;
};

}  // namespace torvan
