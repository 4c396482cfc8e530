#include "engine/ui/imgui/ImGuiFonts.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/core/Log.h"

namespace torvan {
namespace {

ImFont* g_main = nullptr;
float g_baked = 13;
float g_scale = 1;
bool g_warned = false;

}  // namespace

void ImGuiFonts::Build(float canvasScale) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    g_scale = std::max(canvasScale, 0.1f);
    // Whole pixels bake crisper glyphs; below 10 px DejaVu turns to mush anyway.
    g_baked = std::max(10.0f, std::round(kReferencePixels * g_scale));
    g_main = nullptr;
    std::error_code ec;
    if (std::filesystem::exists(kDejaVuSans, ec)) {
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        // Latin-1 covers the game's texts (°, ×, accents in names) without a bigger atlas.
        static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0};
        g_main = io.Fonts->AddFontFromFileTTF(kDejaVuSans, g_baked, &config, ranges);
    }
    if (!g_main) {
        if (!g_warned)
            Log::Warning(std::string("UI font ") + kDejaVuSans + " not found; using ImGui's built-in font");
        g_warned = true;
        ImFontConfig config;
        config.SizePixels = g_baked;
        g_main = io.Fonts->AddFontDefault(&config);
    }
    io.FontDefault = g_main;
    io.Fonts->Build();
}

ImFont* ImGuiFonts::Main() { return g_main; }

float ImGuiFonts::BakedPixels() { return g_baked; }

float ImGuiFonts::ScaledSize(float referencePixels) { return referencePixels * g_scale; }

}  // namespace torvan
