#pragma once
#include <memory>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerHandler.h"

namespace torvan {

/// The menu's tappable character: every tap makes it cry; the click sound plays at most once per
/// two seconds, after which its own sound comes back.
class MenuPlayer : public Component, public IPointerHandler {
public:
    std::shared_ptr<AudioClip> normalSound;
    std::shared_ptr<AudioClip> clickSound;
    bool isSound = true;

    void Start() override;
    void OnPointerClick(const PointerEventData& event) override;
    /// What a tap does, for keys and pads that have no pointer.
    void Tap();

private:
    Routine SoundBack();
    Ref<Animator> animator_;
    Ref<AudioSource> audio_;
};

}  // namespace torvan
