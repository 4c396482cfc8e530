#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class AnimalAI;

/// On the car: an animal struck at 30 km/h or more dies under it, leaving no meat.
class DamageAnimal : public Component {
public:
    static constexpr float KILL_SPEED = 30;  ///< km/h

    Ref<AnimalAI> animal;  ///< the last animal struck

    void FixedUpdate() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    // The speed as the step began: read after the step, a car that struck an animal has already
    // given it some of its speed, and 31 km/h into a deer would read as under 30.
    float speedBeforeStep_ = 0;
};

}  // namespace torvan
