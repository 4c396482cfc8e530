#pragma once
#include <string>

#include "engine/ui/Graphic.h"

namespace torvan {

/// Where a text block sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

/// A label on the UI canvas, drawn in DejaVu Sans. Labels don't catch taps unless asked, so a
/// caption never shields the button or swipe area beneath it.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    std::string text;
    int fontSize = 32;  ///< pixels on the 1920x1080 reference canvas
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    bool wrap = true;  ///< break lines at the rectangle's width; false lets a line run past it
};

}  // namespace torvan
