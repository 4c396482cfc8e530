/*
 * Maps sprite names to shapes through one small table, searched from the front. A name that isn't
 * found still gives a drawable rectangle, so IsKnownSprite exists to tell a misspelt name from a
 * deliberate plain one.
 */
#include "engine/ui/SpriteShape.h"

#include <array>
#include <utility>

namespace torvan {
namespace {

// The array size must grow with the list: extra entries don't compile, and missing ones are filled
// with an empty name and Rect.
constexpr std::array<std::pair<std::string_view, SpriteShape>, 20> kNames{{
    {"rounded", SpriteShape::Rounded},
    {"circle", SpriteShape::Circle},
    {"ring", SpriteShape::Ring},
    {"frame", SpriteShape::Frame},
    {"fuel", SpriteShape::Fuel},
    {"oil", SpriteShape::Oil},
    {"coolant", SpriteShape::Coolant},
    {"food", SpriteShape::Food},
    {"cash", SpriteShape::Cash},
    {"xp", SpriteShape::Xp},
    {"knife", SpriteShape::Knife},
    {"crosshair", SpriteShape::Crosshair},
    {"arrow_left", SpriteShape::ArrowLeft},
    {"arrow_right", SpriteShape::ArrowRight},
    {"arrow_up", SpriteShape::ArrowUp},
    {"close", SpriteShape::Close},
    {"pause", SpriteShape::Pause},
    {"pedal", SpriteShape::Pedal},
    {"car", SpriteShape::Car},
    {"heart", SpriteShape::Heart},
}};

}  // namespace

SpriteShape SpriteShapeOf(std::string_view name) {
    for (const auto& [n, shape] : kNames)
        if (n == name) return shape;
    return SpriteShape::Rect;
}

bool IsKnownSprite(std::string_view name) {
    if (name.empty()) return true;
    for (const auto& entry : kNames)
        if (entry.first == name) return true;
    return false;
}

// Relies on the enum's order: Fuel is the first icon, so a new rectangle-filling shape has to be
// declared before it.
bool IsIcon(SpriteShape shape) { return static_cast<int>(shape) >= static_cast<int>(SpriteShape::Fuel); }

}  // namespace torvan
