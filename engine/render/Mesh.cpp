/*
 * Builds triangle meshes for basic shapes and recomputes bounds and normals from mesh data. The
 * round shapes describe their outline as a list of rings, which Lathe turns into vertices and
 * triangles; Box, Plane and Quad write theirs directly. The builders supply their own normals and
 * finish with RecalculateBounds, because bounds() returns a stored box that does not follow later
 * vertex edits. Vertices are duplicated wherever normals or texture coordinates must differ at one
 * position, and the index order keeps front faces pointing outwards.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"

namespace torvan {

namespace {

// One ring of a surface of revolution about Y: its radius, height, the normal's outward and
// upward parts, and the texture row.
struct Ring {
    float radius;
    float y;
    float normalOut;
    float normalUp;
    float v;
};

// Sweeps the rings (top to bottom) around Y. Columns repeat the first at the seam so the
// texture wraps; a ring of radius 0 is a pole and closes its band with a fan; two rings at the
// same place (a hard edge between cap and side) share no triangles.
void Lathe(Mesh& m, const std::vector<Ring>& rings, int segments) {
    // One more column than segments: the last lies where the first does but has u = 1 instead of
    // 0. Sharing the vertices would squeeze the whole texture backwards into the final segment.
    const uint32_t columns = static_cast<uint32_t>(segments) + 1;
    for (const Ring& r : rings) {
        for (uint32_t j = 0; j < columns; ++j) {
            const float angle = 2.0f * Mathf::PI * static_cast<float>(j) / static_cast<float>(segments);
            const Vector3 out{std::cos(angle), 0.0f, std::sin(angle)};
            m.vertices.push_back(out * r.radius + Vector3{0.0f, r.y, 0.0f});
            m.normals.push_back((out * r.normalOut + Vector3::up() * r.normalUp).normalized());
            m.uv.push_back({static_cast<float>(j) / static_cast<float>(segments), r.v});
        }
    }
    for (std::size_t k = 0; k + 1 < rings.size(); ++k) {
        const Ring& top = rings[k];
        const Ring& bottom = rings[k + 1];
        // The comparison is exact, so rings meant as a hard edge must be given identical radius
        // and height values.
        if (top.radius == bottom.radius && top.y == bottom.y) continue;
        // Ring k starts at vertex k * columns, which assumes the mesh was empty when Lathe was
        // called.
        const uint32_t t0 = static_cast<uint32_t>(k) * columns;
        const uint32_t b0 = t0 + columns;
        for (uint32_t j = 0; j < static_cast<uint32_t>(segments); ++j) {
            const uint32_t a = t0 + j, b = t0 + j + 1, c = b0 + j + 1, d = b0 + j;
            // a and b lie on the upper ring, d and c below them. At a pole a and b coincide, so
            // this triangle would have no area; the next test drops the other one when c and d
            // coincide. A default sphere has 12 bands of 24 segments, and its two pole bands give
            // one triangle per segment: 10 * 48 + 2 * 24 = 528 triangles.
            if (top.radius > 0) m.indices.insert(m.indices.end(), {a, b, d});
            if (bottom.radius > 0) m.indices.insert(m.indices.end(), {b, c, d});
        }
    }
}

// A hemisphere's rings from its pole (or equator) onwards; `from`/`to` are polar angles.
void AddCap(std::vector<Ring>& rings, float radius, float centerY, float from, float to, int steps,
            float totalHeight) {
    for (int i = 0; i <= steps; ++i) {
        const float phi = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
        // The sine of a float pi is not exactly 0, so poles are set to 0 to put them right on the
        // axis, where Lathe's radius tests recognise them.
        const float s = (i == 0 && from == 0) || (i == steps && to == Mathf::PI) ? 0.0f : std::sin(phi);
        const float c = std::cos(phi);
        const float y = centerY + radius * c;
        // The texture row follows height, from 0 at the bottom of the whole shape to 1 at its top.
        // On a capsule of radius 0.5 and height 2, the upper equator is at y = 0.5 and gets v =
        // (0.5 + 1) / 2 = 0.75.
        rings.push_back({radius * s, y, s, c, (y + totalHeight * 0.5f) / totalHeight});
    }
}

}  // namespace

// Call this after changing vertices: MeshRenderer::bounds compares the stored box to decide
// whether its cached world box still holds.
void Mesh::RecalculateBounds() {
    if (vertices.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starts from a real vertex rather than zero, which would stretch the box to the origin for a
    // mesh lying away from it.
    Vector3 lo = vertices.front(), hi = vertices.front();
    for (const Vector3& v : vertices) {
        lo = Vector3::Min(lo, v);
        hi = Vector3::Max(hi, v);
    }
    bounds_.SetMinMax(lo, hi);
}

// Only triangles that share a vertex index are smoothed together. Duplicates at the same position,
// such as a box's corners or a lathe seam, keep separate normals.
void Mesh::RecalculateNormals() {
    normals.assign(vertices.size(), Vector3::zero());
    // One or two leftover indices at the end are ignored, and a triangle that names a missing
    // vertex is skipped whole.
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalised on purpose: its length is twice the triangle's area, which gives
        // larger triangles more weight in the sum.
        const Vector3 n = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vector3& n : normals) n.Normalize();
}

std::shared_ptr<Mesh> Mesh::Box(const Vector3& size) {
    auto m = std::make_shared<Mesh>();
    m->name = "Box";
    const Vector3 half = size * 0.5f;
    // Each face: its normal and a tangent; the third axis makes Cross(up, tangent) the normal.
    const Vector3 faces[6][2] = {
        {Vector3::right(), Vector3::back()},   {Vector3::left(), Vector3::forward()},
        {Vector3::up(), Vector3::right()},     {Vector3::down(), Vector3::right()},
        {Vector3::forward(), Vector3::left()}, {Vector3::back(), Vector3::right()},
    };
    for (const auto& face : faces) {
        const Vector3 n = face[0], t = face[1];
        const Vector3 b = Vector3::Cross(t, n);
        const uint32_t base = static_cast<uint32_t>(m->vertices.size());
        const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
        for (const auto& c : corners) {
            // Before scaling, each corner has coordinates of ±1, so half the size stretches each
            // axis separately. For size (2, 4, 6), the right face's first corner is (1, 1, 1) and
            // becomes (1, 2, 3).
            m->vertices.push_back(Vector3::Scale(n + t * c[0] + b * c[1], half));
            m->normals.push_back(n);
            m->uv.push_back({(c[0] + 1) * 0.5f, (c[1] + 1) * 0.5f});
        }
        m->indices.insert(m->indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    m->name = "Sphere";
    std::vector<Ring> rings;
    // At least two steps, so that a ring lies between the poles: 3 segments would otherwise give 3
    // / 2 = 1 step and no surface at all.
    AddCap(rings, radius, 0, 0, Mathf::PI, std::max(2, segments / 2), 2 * radius);
    Lathe(*m, rings, segments);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    m->name = "Cylinder";
    const float h = height * 0.5f;
    // The rim rings appear twice, once with the cap's normal and once with the side's, which keeps
    // the edge sharp. Lathe skips the empty bands between the twins.
    Lathe(*m,
          {{0, h, 0, 1, 1},
           {radius, h, 0, 1, 1},
           {radius, h, 1, 0, 1},
           {radius, -h, 1, 0, 0},
           {radius, -h, 0, -1, 0},
           {0, -h, 0, -1, 0}},
          segments);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float length, int subdivisions) {
    return Plane(width, length, subdivisions, subdivisions);
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float length, int columns, int rows) {
    const auto nx = static_cast<uint32_t>(std::max(1, columns));
    const auto nz = static_cast<uint32_t>(std::max(1, rows));
    auto m = std::make_shared<Mesh>();
    m->name = "Plane";
    for (uint32_t iz = 0; iz <= nz; ++iz) {
        for (uint32_t ix = 0; ix <= nx; ++ix) {
            const float u = static_cast<float>(ix) / static_cast<float>(nx);
            const float v = static_cast<float>(iz) / static_cast<float>(nz);
            m->vertices.push_back({(u - 0.5f) * width, 0.0f, (v - 0.5f) * length});
            m->normals.push_back(Vector3::up());
            m->uv.push_back({u, v});
        }
    }
    for (uint32_t iz = 0; iz < nz; ++iz) {
        for (uint32_t ix = 0; ix < nx; ++ix) {
            // A row holds nx + 1 vertices, so adding that moves one row along z. With nx = 2, the
            // cell at ix = 0, iz = 1 has p00 = 3, p10 = 4, p01 = 6 and p11 = 7.
            const uint32_t p00 = iz * (nx + 1) + ix, p10 = p00 + 1, p01 = p00 + nx + 1, p11 = p01 + 1;
            m->indices.insert(m->indices.end(), {p00, p01, p11, p00, p11, p10});
        }
    }
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Quad(float width, float height) {
    auto m = std::make_shared<Mesh>();
    m->name = "Quad";
    const float w = width * 0.5f, h = height * 0.5f;
    m->vertices = {{-w, -h, 0}, {-w, h, 0}, {w, h, 0}, {w, -h, 0}};
    m->normals.assign(4, Vector3::back());
    m->uv = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    m->indices = {0, 1, 2, 0, 2, 3};
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
    segments = std::max(3, segments);
    auto m = std::make_shared<Mesh>();
    m->name = "Cone";
    const float h = height * 0.5f;
    // The slanted side's normal leans out by the height and up by the radius; the tip keeps one
    // vertex per column so each column shades with its own side normal.
    const float slant = std::sqrt(radius * radius + height * height);
    // With radius 3 and height 4 the slant is 5, so the normal is 0.8 outwards and 0.6 up. A cone
    // with no size at all falls back to a sideways normal instead of dividing by zero.
    const float out = slant > 0 ? height / slant : 1.0f;
    const float up = slant > 0 ? radius / slant : 0.0f;
    Lathe(*m, {{0, h, out, up, 1}, {radius, -h, out, up, 0}, {radius, -h, 0, -1, 0}, {0, -h, 0, -1, 0}},
          segments);
    m->RecalculateBounds();
    return m;
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments) {
    segments = std::max(4, segments);
    auto m = std::make_shared<Mesh>();
    m->name = "Capsule";
    // A height too small for both caps is raised to fit them, which keeps `straight` from going
    // negative and the caps from crossing.
    height = std::max(height, 2 * radius);
    const float straight = height * 0.5f - radius;
    const int capSteps = std::max(2, segments / 4);
    std::vector<Ring> rings;
    AddCap(rings, radius, straight, 0, Mathf::PI * 0.5f, capSteps, height);
    // Lathe joins the last ring of the upper cap to the first of this one, and that band is the
    // straight side. When `straight` is 0 the two equators meet and the shape is a sphere.
    AddCap(rings, radius, -straight, Mathf::PI * 0.5f, Mathf::PI, capSteps, height);
    Lathe(*m, rings, segments);
    m->RecalculateBounds();
    return m;
}

}  // namespace torvan
