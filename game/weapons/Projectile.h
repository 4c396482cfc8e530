#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class Rigidbody;

/// Keeps a dart or a bolt pointing the way it flies, so it tips over as it drops, and looks
/// ahead along its path each step: at 50 m/s it moves a metre a step, further than an animal is
/// thick, and the physics, which only tests where bodies are, would let it through untouched.
/// When something lies within this step's flight it is put against it, so the step's contact
/// stops it there and it strikes.
class Projectile : public Component {
public:
    float radius = 0.03f;  ///< of the swept sphere, metres

    void FixedUpdate() override;

private:
    Ref<Rigidbody> body;
};

}  // namespace torvan
