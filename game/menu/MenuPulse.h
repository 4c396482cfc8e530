#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"

namespace torvan {

/// The menu's "look at me" animation: the image on its object glows between white and
/// `glow` while the component is enabled. Stopping it (disabling) leaves the colour where it was,
/// so whoever stops it sets the colour they want.
class MenuPulse : public Component {
public:
    Color glow{1, 0.8f, 0.3f, 1};
    float period = 1.2f;  ///< seconds per glow, on the game clock

    bool playing() const { return enabled(); }
    void Play() { SetEnabled(true); }
    void Stop() { SetEnabled(false); }

    void Awake() override;
    void Update() override;

private:
    Ref<Image> image_;
    float phase_ = 0;
};

}  // namespace torvan
