#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/math/Color.h"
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
/// Point and spot lights add to that, per vertex or per pixel as the quality level and each light's
/// renderMode say, and a material's "_EmissionColor" glows whatever the light. The quality level
/// also sets how far the camera sees (the fog closes in before that), fog per pixel or per vertex,
/// multisampled edges, the sun's glow, the stars, and the resolution the scene is drawn at before
/// it is scaled to the window.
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
        int viewProjection = -1, cameraPosition = -1, color = -1, emission = -1, lightDirection = -1,
            lightColor = -1, ambientSky = -1, ambientEquator = -1, ambientGround = -1, fogColor = -1,
            fogParams = -1;
        int vertexLights = -1, vertexLightPosition = -1, vertexLightColor = -1, vertexLightSpot = -1;
        int pixelLights = -1, pixelLightPosition = -1, pixelLightColor = -1, pixelLightSpot = -1;
        long long frame = -1;  // the frame its per-frame uniforms were last set for
    };
    // Point and spot lights each shader takes, per vertex and per pixel; the nearest win.
    static constexpr int kMaxLocalLights = 4;
    // The point and spot lights of a frame, packed as the shaders read them.
    struct LocalLights {
        int count = 0;
        float position[kMaxLocalLights * 4];  // xyz, 1 / range^2
        float color[kMaxLocalLights * 3];
        float spot[kMaxLocalLights * 4];      // direction, cosine of the half angle
    };
    // A frame's fog after the quality level's draw distance has had its say.
    struct FogState {
        int mode = 0;  // 0 off, else FogMode
        float start = 0, end = 0, density = 0;
    };
    // An offscreen colour (and depth) target the scene is drawn into.
    struct Target {
        unsigned fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0, samples = 0;
    };
    struct SkyProgram {
        unsigned id = 0;
        int basis = -1, tanHalf = -1, zenith = -1, horizon = -1, ground = -1;
    };
    struct SunProgram {
        unsigned id = 0;
        int basis = -1, tanHalf = -1, quad = -1, sunDirection = -1, sunColor = -1, sunSize = -1, glow = -1;
    };
    struct StarProgram {
        unsigned id = 0;
        int basis = -1, tanHalf = -1, night = -1;
    };

    void SyncGeometry();
    void Upload(uint32_t geometry);
    void Release(uint32_t geometry);
    void DrawBatches(const Camera& camera, bool pixelFogEverywhere);
    void DrawLines(const Camera& camera);
    void DrawSky(const Camera& camera, float aspect);
    void DrawDisc(const float* basis, float tanHalf, float aspect, const Vector3& forward, const Vector3& right,
                  const Vector3& up, const Vector3& toward, const Color& color, float radius, float glow);
    void DrawStars(const float* basis, float tanHalf, float aspect, float night, int count);
    // The mesh program for a fog mode, fog per pixel or not, and pixel lights or not; linked the
    // first time it is wanted, as most runs only ever use a few of them.
    Program& MeshProgram(int fogMode, bool pixelFog, bool pixelLights);
    // Makes `p` current, setting this frame's uniforms on it first if it hasn't had them.
    void Use(Program& p);
    void GatherLights(const Vector3& eye, float drawDistance, bool pixelByDefault);
    void EnsureTarget(Target& target, int width, int height, int samples, bool depth);
    void ReleaseTarget(Target& target);
    /// Every live particle as camera-facing quads, one draw per material and blend mode.
    void DrawParticles(const Camera& camera);

    Engine& engine_;
    RenderSystem& system_;
    RenderQueue queue_;
    std::vector<GpuGeometry> gpu_;  // by geometry id
    // By pixel lights, fog per pixel (for big triangles, or everything at high quality) and fog
    // mode (off, linear, exponential, exponential squared).
    Program mesh_[2][2][4];
    Program* current_ = nullptr;
    SkyProgram sky_;
    SunProgram sun_;
    StarProgram stars_;
    unsigned starVao_ = 0, starBuffer_ = 0;
    // What this frame's mesh programs are given.
    long long frame_ = 0;
    Matrix4x4 viewProjection_;
    Vector3 eye_;
    Color ambientSky_, ambientEquator_, ambientGround_;
    FogState fog_;
    LocalLights vertexLights_, pixelLights_;
    Target scene_, resolve_;
    int maxSamples_ = 0;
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
