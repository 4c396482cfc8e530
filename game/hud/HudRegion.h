#pragma once
#include "engine/core/Component.h"

namespace torvan {

/// Marks a named region of the trip HUD: each visible child of the object that is not a region
/// itself is one element, and no two elements of the same layer may overlap on screen (the layout
/// test holds every window size and HUD state to that). The object's name is the region's name.
class HudRegion : public Component {
public:
    enum class Layer {
        Hud,    ///< the HUD proper and the tutorial's text box: side by side, never on each other
        Modal,  ///< pause, failure, shop, notices that ask for an answer: one at a time, on top
        Effects,  ///< flashes and flying amounts that cross the HUD by design: never checked
    };
    Layer layer = Layer::Hud;
    /// Its elements are see-through controls (the touch controls), which may lie over what the
    /// player holds; every other element must leave it in sight.
    bool seeThrough = false;
};

}  // namespace torvan
