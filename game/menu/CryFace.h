#pragma once
#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

/// Shows the menu character's crying face (tears, a turned-down mouth) while its animator is in
/// the "Cry" state, and the smile otherwise.
class CryFace : public Component {
public:
    Ref<Animator> animator;
    Ref<GameObject> tears;
    Ref<GameObject> frown;
    Ref<GameObject> smile;

    void LateUpdate() override;
};

}  // namespace torvan
