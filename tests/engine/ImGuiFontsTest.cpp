// The UI font holds every character the game's translations use, from the fonts of the scripts
// DejaVu lacks, and only the characters asked for.
#include <gtest/gtest.h>
#include <imgui.h>

#include <string>

#include "engine/ui/imgui/ImGuiFonts.h"

using namespace torvan;

namespace {

// The code points of a UTF-8 string (well-formed input only: the samples are ours).
std::u32string Decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t c = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

TEST(ImGuiFontsTest, EveryScriptOfTheTranslationsHasItsGlyphs) {
    const struct {
        const char* script;
        std::string text;
    } samples[] = {{"Chinese", "设置画质音量"},     {"Japanese", "読み込み中プレイ"}, {"Hindi", "सेटिंग्स"},
                   {"Russian", "Настройки"},        {"Vietnamese", "Tiếng Việt"},    {"Turkish", "Türkçe Düşük"},
                   {"Spanish", "¿Quieres salir?"}};
    std::string all;
    for (const auto& s : samples) all += s.text;
    ImGui::CreateContext();
    ImGuiFonts::SetExtraText(all);
    ImGuiFonts::Build(1.0f);
    ImFont* font = ImGuiFonts::Main();
    ASSERT_NE(font, nullptr);
    for (const auto& s : samples)
        for (char32_t c : Decode(s.text))
            EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
                << s.script << " U+" << std::hex << static_cast<unsigned>(c);
    // Only what is asked for: a CJK character no text uses stays out of the atlas.
    EXPECT_EQ(font->FindGlyphNoFallback(static_cast<ImWchar>(U'龍')), nullptr);
    ImGuiFonts::SetExtraText({});
    ImGui::DestroyContext();
}

}  // namespace
