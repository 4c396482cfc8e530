#pragma once
#include <string_view>

namespace torvan {

/// The procedural pictures an Image's `sprite` name can ask for; there is no image art.
/// Shapes fill the rectangle: "" (or any unknown name) a plain rectangle, "rounded" a rectangle
/// with rounded corners, "circle" a disc, "ring" a circle outline, "frame" a rectangle outline (its corners rounded like "rounded").
/// Icons are drawn in a square centred in the rectangle: "fuel" (jerry can), "oil" (drop),
/// "coolant" (thermometer), "food" (drumstick), "cash" (banknote), "xp" (star), "knife",
/// "crosshair", "arrow_left", "arrow_right", "arrow_up", "close" (a cross), "pause", "pedal",
/// "car", "heart".
enum class SpriteShape {
    Rect,
    Rounded,
    Circle,
    Ring,
    Frame,
    Fuel,
    Oil,
    Coolant,
    Food,
    Cash,
    Xp,
    Knife,
    Crosshair,
    ArrowLeft,
    ArrowRight,
    ArrowUp,
    Close,
    Pause,
    Pedal,
    Car,
    Heart,
};

/// The shape a sprite name stands for; unknown names are a plain rectangle.
SpriteShape SpriteShapeOf(std::string_view name);
/// False for names that are not in the list above (empty counts as known).
bool IsKnownSprite(std::string_view name);
/// True for shapes drawn as an icon in a centred square rather than filling the rectangle.
bool IsIcon(SpriteShape shape);

}  // namespace torvan
