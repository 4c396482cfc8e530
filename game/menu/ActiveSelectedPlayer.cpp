/*
 * Shows one player object out of a set on enable, and swaps its animator layers or moves it to
 * another object's pose on request. Both requests wait on endOfFrame_ in a coroutine and look up
 * currentPlayer only afterwards; a new request first stops the earlier one of its kind.
 */
#include "game/menu/ActiveSelectedPlayer.h"

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"

namespace torvan {

void ActiveSelectedPlayer::OnEnable() {
    for (const Ref<GameObject>& p : players)
        if (GameObject* o = p.Get(); o && o->activeSelf()) o->SetActive(false);
    // Comes after the loop because the current player may also be in `players` and would be
    // switched off again.
    if (GameObject* current = currentPlayer.Get()) current->SetActive(true);
}

void ActiveSelectedPlayer::ChangeAnimatorController(std::vector<AnimatorControllerLayer> controller) {
    StopCoroutine(controllerRoutine_);
    controllerRoutine_ = StartCoroutine(SwapController(std::move(controller)));
}

Routine ActiveSelectedPlayer::SwapController(std::vector<AnimatorControllerLayer> controller) {
    co_await endOfFrame_;
    if (GameObject* current = currentPlayer.Get())
        if (auto* animator = current->GetComponent<Animator>()) animator->layers = std::move(controller);
}

void ActiveSelectedPlayer::SetPlayerPositionAndRotation(Transform* reference) {
    StopCoroutine(placeRoutine_);
    placeRoutine_ = StartCoroutine(Place(Ref<GameObject>(reference ? reference->gameObject() : nullptr)));
}

// Holds a Ref across the wait and resolves it afterwards; if either lookup gives null, nothing
// moves.
Routine ActiveSelectedPlayer::Place(Ref<GameObject> reference) {
    co_await endOfFrame_;
    GameObject* current = currentPlayer.Get();
    GameObject* target = reference.Get();
    if (!current || !target) co_return;
    current->transform()->SetPositionAndRotation(target->transform()->position(), target->transform()->rotation());
}

}  // namespace torvan
