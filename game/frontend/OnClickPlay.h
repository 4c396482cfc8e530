#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class Button;

/// Plays the trip's click sound whenever the button on the same object is tapped.
class OnClickPlay : public Component {
public:
    void Awake() override;
    void Start() override;

private:
    Ref<Button> button_;
};

}  // namespace torvan
