/*
 * Each tap plays the cry, while isSound gates the change of clips: Tap clears it and the SoundBack
 * coroutine it starts sets it again.
 */
#include "game/menu/MenuPlayer.h"

#include "engine/core/GameObject.h"

namespace torvan {

void MenuPlayer::Start() {
    animator_ = GetComponent<Animator>();
    audio_ = GetComponent<AudioSource>();
}

void MenuPlayer::OnPointerClick(const PointerEventData&) { Tap(); }

void MenuPlayer::Tap() {
    if (Animator* a = animator_.Get()) a->SetTrigger("Cry");
    if (!isSound) return;
    // Cleared before the coroutine starts, so taps during the wait return above and cannot start a
    // second SoundBack.
    isSound = false;
    if (AudioSource* s = audio_.Get()) {
        s->Stop();
        s->clip = clickSound;
        s->Play();
    }
    StartCoroutine(SoundBack());
}

Routine MenuPlayer::SoundBack() {
    co_await WaitForSeconds{2};
    isSound = true;
    if (AudioSource* s = audio_.Get()) {
        s->Stop();
        s->clip = normalSound;
        s->Play();
    }
}

}  // namespace torvan
