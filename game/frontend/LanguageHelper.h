#pragma once
#include <array>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class GameObject;
class Text;

/// The nine languages a LanguageHelper knows, by the names stored under "Language".
inline constexpr std::array<const char*, 9> kLanguages = {"English", "Chinese",  "Hindi",   "Indonesian", "Japanese",
                                                          "Russian", "Spanish", "Turkish", "Veitnamese"};

/// Shows one of nine texts on the Text of its object, by the stored "Language". With no language
/// stored, or one it does not know, the text stays as the scene made it.
class LanguageHelper : public Component {
public:
    std::string English, Chinese, Hindi, Indonesian, Japanese, Russian, Spanish, Turkish, Veitnamese;

    void Awake() override;
    void OnEnable() override { Refresh(); }
    /// Shows the text for the language stored now.
    void Refresh();
    /// The field for `language`; null for a name that is not one of the nine.
    const std::string* TextFor(std::string_view language) const;
    std::string* TextFor(std::string_view language);

private:
    Ref<Text> text_;
};

/// A language's name as its speakers write it, for the chooser; the stored name if unknown.
const char* LanguageDisplayName(std::string_view language);
/// Gives the text on `textObject` a LanguageHelper holding the row `key` of the game's table of
/// texts (config/languages). Its English is the object's own text (the table's when that is
/// empty); a language the row lacks shows the English, and a key the table lacks gets the
/// English in every language, with one warning.
LanguageHelper* Translate(GameObject* textObject, std::string_view key);
/// Stores `language` under "Language" and shows it on every LanguageHelper now showing.
void SetLanguage(std::string_view language);
/// Every string of the table and the chooser's names, for the UI font to hold their glyphs.
std::string AllTranslatedText();

}  // namespace torvan
