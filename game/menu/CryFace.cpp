/*
 * After each frame's updates, reads the animator's layer 0 state and switches the face objects
 * only when they differ; no animator means smiling.
 */
#include "game/menu/CryFace.h"

namespace torvan {

void CryFace::LateUpdate() {
    Animator* a = animator.Get();
    const bool crying = a && a->GetCurrentAnimatorStateInfo(0).IsName("Cry");
    auto show = [](const Ref<GameObject>& o, bool on) {
        if (GameObject* g = o.Get(); g && g->activeSelf() != on) g->SetActive(on);
    };
    show(tears, crying);
    show(frown, crying);
    show(smile, !crying);
}

}  // namespace torvan
