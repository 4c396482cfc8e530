/*
 * Keeps nine translations on each text object and shows the one that matches the stored
 * "Language". Translate fills a helper's fields from the object's own text and the table read from
 * config/languages; Refresh later copies one field onto the Text, when the helper is enabled or
 * when SetLanguage runs. The table is cached between calls and read again only when the resource
 * resolves to a different file. Language names are matched by their position in kLanguages, which
 * the arrays here follow.
 */
#include "game/frontend/LanguageHelper.h"

#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Text.h"

namespace torvan {
namespace {

// Same order as kLanguages, since LanguageDisplayName uses one index for both: index 4 is
// "Japanese" there and "日本語" here.
constexpr std::array<const char*, 9> kDisplayNames = {
    "English", "中文", "हिन्दी", "Bahasa Indonesia", "日本語", "Русский", "Español", "Türkçe", "Tiếng Việt"};

using Row = std::map<std::string, std::string, std::less<>>;

// The table as read once per engine's assets: key → language → text.
const std::map<std::string, Row, std::less<>>& Table() {
    static std::map<std::string, Row, std::less<>> table;
    static std::string loadedFrom;
    const std::string source = Resources::FileOf("config/languages");
    if (source == loadedFrom) return table;
    // Noted before the read, so a file that fails to load warns once and is not tried again on
    // each call.
    loadedFrom = source;
    table.clear();
    auto loaded = Resources::LoadJson("config/languages");
    if (!loaded) {
        Log::Warning("config/languages not read (" + loaded.error() + "); texts stay in English");
        return table;
    }
    const nlohmann::json& j = loaded.value();
    // A root that is not an object gives end() too, so the test below covers both that and a
    // missing "texts".
    const auto texts = j.is_object() ? j.find("texts") : j.end();
    if (texts == j.end() || !texts->is_object()) {
        Log::Warning("config/languages.json has no \"texts\" table; texts stay in English");
        return table;
    }
    for (const auto& [key, row] : texts->items()) {
        if (!row.is_object()) continue;
        Row& out = table[key];
        for (const auto& [language, text] : row.items())
            if (text.is_string()) out[language] = text.get<std::string>();
    }
    return table;
}

}  // namespace

void LanguageHelper::Awake() { text_ = GetComponent<Text>(); }

// The other overload only picks a field's address, so the cast lets nothing be written here.
const std::string* LanguageHelper::TextFor(std::string_view language) const {
    return const_cast<LanguageHelper*>(this)->TextFor(language);
}

std::string* LanguageHelper::TextFor(std::string_view language) {
    // Must keep the order of kLanguages: the index of the matching name picks the field.
    std::string* fields[] = {&English, &Chinese, &Hindi,   &Indonesian, &Japanese,
                             &Russian, &Spanish, &Turkish, &Veitnamese};
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (language == kLanguages[i]) return fields[i];
    return nullptr;
}

void LanguageHelper::Refresh() {
    Text* text = text_.Get();
    if (!text) return;
    // A null result, for no language or an unknown one, leaves the Text untouched.
    if (const std::string* shown = TextFor(PlayerPrefs::GetString("Language"))) text->text = *shown;
}

const char* LanguageDisplayName(std::string_view language) {
    for (std::size_t i = 0; i < kLanguages.size(); ++i)
        if (language == kLanguages[i]) return kDisplayNames[i];
    return "?";
}

LanguageHelper* Translate(GameObject* textObject, std::string_view key) {
    if (!textObject) return nullptr;
    const Text* text = textObject->GetComponent<Text>();
    auto* helper = textObject->AddComponent<LanguageHelper>();
    const auto& table = Table();
    const auto row = table.find(key);
    if (row == table.end()) Log::Warning("config/languages.json has no row \"" + std::string(key) + "\"");
    // The scene's own text is the English one (a button may spell it in capitals); the table's
    // English serves a text made empty.
    const std::string english = [&] {
        if (text && !text->text.empty()) return text->text;
        if (row != table.end())
            if (auto it = row->second.find("English"); it != row->second.end()) return it->second;
        return std::string(key);
    }();
    for (const char* language : kLanguages) {
        // The names come from kLanguages, so TextFor finds a field for each and the pointer is not
        // null.
        std::string& field = *helper->TextFor(language);
        field = english;
        // The English field keeps the object's spelling: with "PLAY" on the object and "Play" in
        // the row, it stays "PLAY". A language with a missing or empty entry shows "PLAY" as well.
        if (row == table.end() || &field == &helper->English) continue;
        if (auto it = row->second.find(language); it != row->second.end() && !it->second.empty()) field = it->second;
    }
    return helper;
}

void SetLanguage(std::string_view language) {
    PlayerPrefs::SetString("Language", language);
    // Helpers that are off are passed over; their OnEnable reads the stored language when they
    // come on.
    for (LanguageHelper* helper : FindObjectsOfType<LanguageHelper>())
        if (helper->isActiveAndEnabled()) helper->Refresh();
}

std::string AllTranslatedText() {
    std::string all;
    for (const auto& [key, row] : Table()) {
        // Keys count as text because Translate shows the key when it finds no English.
        all += key;
        for (const auto& [language, text] : row) all += text;
    }
    for (const char* name : kDisplayNames) all += name;
    return all;
}

}  // namespace torvan
