#pragma once
#include <imgui.h>

#include <string>

namespace torvan {

/// The UI's typeface (DejaVu Sans) in ImGui's font atlas, baked at a pixel size that follows the
/// window so text stays sharp from a small window to fullscreen. Needs a live ImGui context; the
/// window rebuilds it between frames when its size changes a lot.
class ImGuiFonts {
public:
    static constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// Pixel size of the baked face on the 1920x1080 reference canvas: the HUD's larger labels, so
    /// most text is drawn at or below the size it was baked at.
    static constexpr float kReferencePixels = 40;

    /// Text whose characters the atlas must hold besides Latin-1 (translations, in UTF-8). The
    /// scripts DejaVu lacks come from Noto faces found in the system's font directories. Takes
    /// effect at the next Build.
    static void SetExtraText(std::string utf8);
    /// Rebakes the atlas for a canvas scale (window over 1920x1080). Falls back to ImGui's
    /// built-in face, with a log line, when the DejaVu file is missing. Call outside a frame; the
    /// GL backend's font texture must be recreated afterwards.
    static void Build(float canvasScale);
    /// The DejaVu face (or the fallback); never null once Build ran.
    static ImFont* Main();
    /// The size, in window pixels, the atlas holds the face at.
    static float BakedPixels();
    /// Text on the reference canvas at `referencePixels` high, in window pixels (for ImDrawList::AddText).
    static float ScaledSize(float referencePixels);
};

}  // namespace torvan
