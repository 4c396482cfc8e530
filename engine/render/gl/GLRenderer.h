#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/gl/RenderStats.h"

namespace torvan {

class Camera;
class RenderSystem;

/// Draws the 3D scene in the engine's render phase with OpenGL 3.3 core: every active mesh
/// renderer the main camera sees, in its material's "_Color" (times any vertex colours), lit by
/// the sun (RenderSettings::sun(), else the first directional light) plus the ambient light,
/// fogged as RenderSettings says, over a sky drawn from the skybox material ("_SkyTint",
/// "_GroundColor", "_Exposure", all multiplied by "_Tint"). Line renderers draw as flat ribbons.
///
/// Renderers sharing a mesh's content and a material draw in one instanced call, so the frame's
/// draw calls grow with the number of distinct mesh + material pairs, not with the objects. Meshes
/// are uploaded once and freed once no renderer's mesh has their content.
///
/// Needs the GL context current on this thread for its whole life. The window makes one and
/// registers it; tests and tools without a window never link this.
class GLRenderer final : public EngineSystem {
public:
    /// Compiles the shaders; the engine's RenderSystem is made now if it wasn't, so the render
    /// phase never adds a system while it runs.
    explicit GLRenderer(Engine& engine);
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    void Render() override;

    /// The framebuffer size in pixels the scene is drawn at; the window keeps it current.
    void SetViewport(int width, int height);
    /// While false, Render draws nothing (and the stats read zero), and the frames count as not
    /// drawn for the renderers' visibility.
    bool drawing() const { return drawing_; }
    void SetDrawing(bool on);
    /// What the last Render drew.
    const RenderStats& stats() const { return stats_; }
    RenderStats& stats() { return stats_; }

private:
    struct GpuGeometry {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        bool hasColors = false;
        float longestEdge = 0;   // of any triangle, in the mesh's own units
        float halfDiagonal = 0;  // of the mesh's bounds, in its own units
    };
    struct Program {
        unsigned id = 0;
        int viewProjection = -1, cameraPosition = -1, color = -1, lightDirection = -1, lightColor = -1,
            ambient = -1, fogColor = -1, fogParams = -1;
    };
    struct SkyProgram {
        unsigned id = 0;
        int basis = -1, tanHalf = -1, zenith = -1, horizon = -1, ground = -1;
    };
    struct SunProgram {
        unsigned id = 0;
        int basis = -1, tanHalf = -1, quad = -1, sunDirection = -1, sunColor = -1, sunSize = -1;
    };

    void SyncGeometry();
    void Upload(uint32_t geometry);
    void Release(uint32_t geometry);
    void DrawBatches(const Camera& camera, float aspect);
    void DrawLines(const Camera& camera);
    void DrawSky(const Camera& camera, float aspect);

    Engine& engine_;
    RenderSystem& system_;
    RenderQueue queue_;
    std::vector<GpuGeometry> gpu_;  // by geometry id
    Program mesh_[4];               // by fog mode: off, linear, exponential, exponential squared
    Program pixelFog_[4];           // the same with the fog worked out per pixel, for big triangles
    const Program* current_ = nullptr;
    SkyProgram sky_;
    SunProgram sun_;
    unsigned skyVao_ = 0, skyBuffer_ = 0, skyIndices_ = 0;  // the bands: corners rewritten each frame
    unsigned emptyVao_ = 0;  // the sun's quad comes from gl_VertexID alone, but GL wants a VAO bound
    // One streaming buffer per batch slot, so every batch's matrices start at offset 0 (see
    // DrawBatches for why that matters).
    std::vector<unsigned> instanceBuffers_;
    unsigned lineVao_ = 0, lineBuffer_ = 0;
    std::size_t lineCapacity_ = 0;  // bytes
    std::vector<float> lineVertices_;
    int width_ = 1280, height_ = 720;
    bool drawing_ = true;
    RenderStats stats_;
};

}  // namespace torvan
