#pragma once
#include "engine/core/Component.h"

namespace torvan {

/// Fades and gates a whole UI subtree at once: the tutorial overlay fades through one, and a
/// panel that is sliding away can stop taking taps without being hidden. Groups nest by
/// multiplying alpha and and-ing the two flags.
class CanvasGroup : public Component {
public:
    float alpha = 1;             ///< 0..1, multiplies every graphic's alpha below
    bool interactable = true;    ///< false: buttons and sliders below ignore taps
    bool blocksRaycasts = true;  ///< false: graphics below are never hit
};

}  // namespace torvan
