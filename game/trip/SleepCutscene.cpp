#include "game/trip/SleepCutscene.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/trip/GameManager.h"

namespace torvan {

void SleepCutscene::OnEnable() {
    fade = 0;
    StartCoroutine(Play());
}

void SleepCutscene::OnDisable() { fade = 0; }


Routine SleepCutscene::Play() {
    const Transform* cam = sleepCamera.Get();
    from_ = cam ? cam->position() : Vector3();
    const Vector3 back = cam ? cam->forward() * -1.5f + Vector3(0, 0.6f, 0) : Vector3();
    float t = 0;
    while (t < 1) {
        co_await NextFrame{};
        t = duration > 0 ? Mathf::Clamp01(t + Time::deltaTime() / duration) : 1.0f;
        if (Transform* c = sleepCamera.Get()) c->SetPosition(from_ + back * (t * t * (3 - 2 * t)));
        // Dark in the middle of the night, light again towards morning.
        fade = std::sin(t * 3.14159265f);
    }
    // The cutscene's last moment wakes the player and brings the morning back.
    if (GameManager* gm = GameManager::Instance.Get()) {
        gm->DayNightCircle(true);
        gm->AwakeFromSleep();  // hides this cutscene, which ends this routine
    }
}

}  // namespace torvan
