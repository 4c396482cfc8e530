#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/RenderSettings.h"

namespace torvan {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;

/// Keeps one engine's render settings and what there is to draw: the enabled cameras, lights,
/// mesh and line renderers. In a frame that is drawn it works out which mesh renderers an enabled
/// camera sees (their world box against its view frustum) and calls OnBecameVisible /
/// OnBecameInvisible on the other components of an object whose renderer changed. A frame that
/// nothing draws (every headless frame) shows nothing, so it changes no renderer's visibility:
/// they keep what the last drawn frame saw, and headless runs don't pay for the test.
class RenderSystem final : public EngineSystem {
public:
    explicit RenderSystem(Engine& engine);
    ~RenderSystem() override;
    static RenderSystem& Get();

    void Render() override;

    RenderSettingsState& settings() { return settings_; }
    const RenderSettingsState& settings() const { return settings_; }

    /// The drawable size in pixels; the window layer keeps it current.
    int screenWidth() const { return width_; }
    int screenHeight() const { return height_; }
    float screenAspect() const { return static_cast<float>(width_) / static_cast<float>(height_); }
    void SetScreenSize(int width, int height);

    /// The quality level (QualitySettings), 0..2.
    int qualityLevel() const { return qualityLevel_; }
    void SetQualityLevel(int level) { qualityLevel_ = level < 0 ? 0 : level > 2 ? 2 : level; }

    /// Whether the frames from now on are drawn; the renderer of a window says so while it draws.
    bool framesDrawn() const { return framesDrawn_; }
    void SetFramesDrawn(bool drawn) { framesDrawn_ = drawn; }

    void Register(Camera* camera);
    void Unregister(Camera* camera);
    void Register(Light* light);
    void Unregister(Light* light);
    void Register(MeshRenderer* renderer);
    void Unregister(MeshRenderer* renderer);
    void Register(LineRenderer* renderer);
    void Unregister(LineRenderer* renderer);
    /// Live entries in the order they were enabled.
    std::vector<Camera*> cameras() const;
    std::vector<Light*> lights() const;
    std::vector<MeshRenderer*> meshRenderers() const;
    std::vector<LineRenderer*> lineRenderers() const;
    /// The same lists as weak references, some possibly gone, for code that walks them every
    /// frame (the renderer) and must not build a list each time.
    const std::vector<Ref<Camera>>& cameraRefs() const { return cameras_; }
    const std::vector<Ref<Light>>& lightRefs() const { return lights_; }
    const std::vector<Ref<MeshRenderer>>& meshRendererRefs() const { return meshRenderers_; }
    const std::vector<Ref<LineRenderer>>& lineRendererRefs() const { return lineRenderers_; }

private:
    RenderSettingsState settings_;
    int width_ = 1920;
    int height_ = 1080;
    bool framesDrawn_ = false;
    int qualityLevel_ = 2;
    std::vector<Ref<Camera>> cameras_;
    std::vector<Ref<Light>> lights_;
    std::vector<Ref<MeshRenderer>> meshRenderers_;
    std::vector<Ref<LineRenderer>> lineRenderers_;
    // Kept between frames so the visibility pass allocates nothing once it has warmed up.
    struct View {
        float planes[6][4];  // a·p + d >= 0 inside
        unsigned mask;
    };
    std::vector<View> views_;
    std::vector<Ref<MeshRenderer>> visibilityScratch_;
};

}  // namespace torvan
