#pragma once

namespace torvan {

/// What the last windowed frame cost the GPU side, for the HUD's debug line and the benchmarks.
struct RenderStats {
    int sceneDrawCalls = 0;    ///< glDraw* calls for the 3D scene, the sky included
    int overlayDrawCalls = 0;  ///< ImGui draw commands (the UI and the on-screen controls)
    int batches = 0;           ///< mesh + material groups drawn instanced
    int instances = 0;         ///< mesh renderers drawn
    int culled = 0;            ///< mesh renderers outside the camera's view
    int triangles = 0;         ///< scene triangles submitted
    int geometries = 0;        ///< distinct meshes resident on the GPU
    int meshUploads = 0;       ///< meshes uploaded this frame (0 in steady state)
    int vertexLights = 0;      ///< point and spot lights worked out per vertex
    int pixelLights = 0;       ///< point and spot lights worked out per pixel
    int sceneWidth = 0;        ///< pixels the 3D scene was drawn at, before scaling to the window
    int sceneHeight = 0;
    int samples = 0;           ///< multisamples per pixel of the scene; 0 without anti-aliasing

    int drawCalls() const { return sceneDrawCalls + overlayDrawCalls; }
};

}  // namespace torvan
