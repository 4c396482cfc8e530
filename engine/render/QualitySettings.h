#pragma once

namespace torvan {

/// What one quality level asks of the renderer.
struct QualityLevelSettings {
    const char* name;
    /// Metres past which nothing is drawn (the camera's far plane, if nearer, still wins); the fog
    /// is thickened so the ground has faded out by then instead of ending in a hard line.
    float drawDistance;
    /// Fog worked out per pixel on every surface; otherwise per vertex, except on triangles too
    /// big for it to look right.
    bool pixelFog;
    /// Samples per pixel for the 3D scene's edges; 0 or 1 is off. The window and the driver may
    /// offer fewer.
    int antiAliasing;
    /// The glow around the sun's disc.
    bool sunGlow;
    /// The 3D scene's resolution against the window's (the HUD stays sharp); below 1 the scene is
    /// drawn into a smaller target and scaled up.
    float renderScale;
    /// Point and spot lights worked out per pixel, so a headlight throws a pool on the road;
    /// otherwise at the vertices, which is cheap and coarse. A light may insist on either.
    bool pixelLights;
    /// Stars in the night sky.
    int stars;
};

/// The renderer's quality level, one per engine: 0 Low, 1 Medium, 2 High (a fresh engine starts
/// at High). Read every frame, so a change shows in the next frame drawn.
class QualitySettings {
public:
    static constexpr int kLow = 0, kMedium = 1, kHigh = 2;
    static constexpr int kLevelCount = 3;

    /// Levels outside 0..2 are ignored (with a warning): the current level stays.
    static void SetQualityLevel(int level);
    static int GetQualityLevel();
    /// The current level's settings.
    static const QualityLevelSettings& Current();
    /// A level's settings; levels outside 0..2 are clamped.
    static const QualityLevelSettings& Level(int level);
    /// "Low", "Medium", "High".
    static const char* Name(int level) { return Level(level).name; }
};

}  // namespace torvan
