/*
 * Switches animals off and on by their distance from the active player on foot, or else the car.
 * Update lets Check run once per checkInterval, and Check moves animals in and out of resting_. An
 * animal is woken only if it is in that list, so one switched off elsewhere stays off.
 */
#include "game/animals/AnimalRange.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/animals/AnimalAI.h"
#include "game/trip/GameManager.h"

namespace torvan {

void AnimalRange::Update() {
    sinceCheck_ += Time::deltaTime();
    if (sinceCheck_ < checkInterval) return;
    sinceCheck_ = 0;
    Check();
}

void AnimalRange::Check() {
    const GameManager* gm = GameManager::Instance.Get();
    const GameObject* onFoot = gm ? gm->Player.Get() : nullptr;
    const GameObject* target = onFoot && onFoot->activeInHierarchy() ? onFoot : (gm ? gm->PlayerCar.Get() : nullptr);
    // With no target nothing changes: resting animals stay put away until a later look.
    if (!target) return;
    const Vector3 at = target->transform()->position();
    // Something else brought a resting animal back (a recycled patch resets its animals): it
    // is in play again and no longer this one's to wake.
    std::erase_if(resting_, [](const Ref<AnimalAI>& a) { return !a || a->gameObject()->activeSelf(); });
    for (const Ref<AnimalAI>& ref : animals) {
        AnimalAI* a = ref.Get();
        if (!a) continue;
        GameObject* o = a->gameObject();
        const float distance = Vector3::Distance(o->transform()->position(), at);
        const bool resting = std::any_of(resting_.begin(), resting_.end(), [a](const Ref<AnimalAI>& r) { return r.Get() == a; });
        // With the defaults an animal wakes under 250 m and is put away beyond 280 m; in between
        // it keeps its state, so one near the border doesn't flicker.
        if (resting && distance < wakeDistance) {
            std::erase_if(resting_, [a](const Ref<AnimalAI>& r) { return r.Get() == a; });
            o->SetActive(true);
        } else if (!resting && o->activeSelf() && a->AIState == EAIState::patrol && distance > wakeDistance + margin) {
            o->SetActive(false);
            resting_.emplace_back(a);
        }
    }
}

}  // namespace torvan
