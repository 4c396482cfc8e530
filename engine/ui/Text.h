#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace torvan {

/// A label on the UI canvas. Data only here; the UI layer lays it out and draws it.
class Text : public Component {
public:
    std::string text;
    Color color = Color::white();
    int fontSize = 32;  ///< pixels on the 1920x1080 reference canvas
};

}  // namespace torvan
