#include "engine/ui/imgui/ImGuiFonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace torvan {
namespace {

ImFont* g_main = nullptr;
float g_baked = 13;
float g_scale = 1;
bool g_warned = false;
std::string g_extraText;
ImVector<ImWchar> g_ranges;  // the atlas keeps a pointer to it until the next build

// Faces merged under DejaVu for the scripts it lacks, by file name, and which face of a
// collection to take. DejaVu keeps every glyph it has; these fill in only the rest.
struct Fallback {
    const char* file;
    int faceInCollection;
};
constexpr Fallback kFallbacks[] = {
    {"NotoSansDevanagari-Regular.ttf", 0},  // fonts-noto-core: Hindi
    {"NotoSansCJK-Regular.ttc", 0},         // fonts-noto-cjk: Chinese and Japanese
};

std::vector<std::filesystem::path> FontDirectories() {
    std::vector<std::filesystem::path> dirs;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dirs.emplace_back(std::string(xdg) + "/fonts");
    if (const char* home = std::getenv("HOME"); home && *home) {
        dirs.emplace_back(std::string(home) + "/.local/share/fonts");
        dirs.emplace_back(std::string(home) + "/.fonts");
    }
    dirs.emplace_back("/usr/local/share/fonts");
    dirs.emplace_back("/usr/share/fonts");
    return dirs;
}

// The first file named `name` under the system's font directories; empty when none has it.
// Looked for once: the atlas is rebuilt whenever the window changes size a lot.
std::string FindFont(const char* name) {
    static std::map<std::string, std::string> found;
    if (auto it = found.find(name); it != found.end()) return it->second;
    std::string& path = found[name];
    std::error_code ec;
    for (const auto& dir : FontDirectories()) {
        if (!std::filesystem::is_directory(dir, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(
                 dir, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == name) return path = it->path().string();
    }
    return path;
}

}  // namespace

void ImGuiFonts::SetExtraText(std::string utf8) { g_extraText = std::move(utf8); }

void ImGuiFonts::Build(float canvasScale) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    g_scale = std::max(canvasScale, 0.1f);
    // Whole pixels bake crisper glyphs; below 10 px DejaVu turns to mush anyway.
    g_baked = std::max(10.0f, std::round(kReferencePixels * g_scale));
    g_main = nullptr;
    // Latin-1 covers the game's own texts (°, ×, accents in names); the other scripts are baked
    // only for the characters the translations use, which keeps the atlas small even with CJK.
    static const ImWchar latin[] = {0x0020, 0x00FF, 0x2013, 0x2026, 0};
    ImFontGlyphRangesBuilder glyphs;
    glyphs.AddRanges(latin);
    if (!g_extraText.empty()) glyphs.AddText(g_extraText.c_str(), g_extraText.c_str() + g_extraText.size());
    g_ranges.clear();
    glyphs.BuildRanges(&g_ranges);
    std::error_code ec;
    if (std::filesystem::exists(kDejaVuSans, ec)) {
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 1;
        g_main = io.Fonts->AddFontFromFileTTF(kDejaVuSans, g_baked, &config, g_ranges.Data);
    }
    if (g_main && !g_extraText.empty()) {
        for (const Fallback& f : kFallbacks) {
            const std::string path = FindFont(f.file);
            if (path.empty()) {
                if (!g_warned) Log::Warning(std::string("UI font ") + f.file + " not found; some languages show gaps");
                continue;
            }
            ImFontConfig config;
            config.MergeMode = true;
            config.OversampleH = 1;
            config.OversampleV = 1;
            config.FontNo = f.faceInCollection;
            io.Fonts->AddFontFromFileTTF(path.c_str(), g_baked, &config, g_ranges.Data);
        }
    }
    if (!g_main) {
        if (!g_warned)
            Log::Warning(std::string("UI font ") + kDejaVuSans + " not found; using ImGui's built-in font");
        ImFontConfig config;
        config.SizePixels = g_baked;
        g_main = io.Fonts->AddFontDefault(&config);
    }
    g_warned = true;
    io.FontDefault = g_main;
    io.Fonts->Build();
}

ImFont* ImGuiFonts::Main() { return g_main; }

float ImGuiFonts::BakedPixels() { return g_baked; }

float ImGuiFonts::ScaledSize(float referencePixels) { return referencePixels * g_scale; }

}  // namespace torvan
