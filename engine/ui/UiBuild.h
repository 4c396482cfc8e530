#pragma once
// The two components every UI builder adds over and over, set up in one call.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace torvan::ui {

inline Image* AddImage(GameObject* o, Color color, const char* sprite = "", bool raycastTarget = true) {
    auto* image = o->AddComponent<Image>();
    image->color = color;
    image->sprite = sprite;
    image->raycastTarget = raycastTarget;
    return image;
}

inline Text* AddText(GameObject* o, std::string text, int size, TextAnchor alignment, Color color,
                     bool bold = false) {
    auto* t = o->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->alignment = alignment;
    t->color = color;
    t->bold = bold;
    return t;
}

}  // namespace torvan::ui
