#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace torvan {

/// Something the UI draws: the base of Image and Text. It lives on an object under a Canvas;
/// its rectangle comes from the object's RectTransform (or the nearest one above it).
class Graphic : public Component {
public:
    Color color = Color::white();
    /// Whether a pointer over this graphic hits it. Hits go to the top-most graphic and then
    /// up the hierarchy to the first pointer handler (a Button, a touch control).
    bool raycastTarget = true;
};

}  // namespace torvan
