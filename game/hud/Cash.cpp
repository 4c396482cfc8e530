#include "game/hud/Cash.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "game/hud/GUIManager.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

namespace torvan {

void Cash::OnDisable() {
    std::erase_if(flying_, [this](const Ref<Cash>& c) { return !c || c.Get() == this; });
}

void Cash::OnEnable() {
    std::erase_if(flying_, [](const Ref<Cash>& c) { return !c; });
    flying_.push_back(this);
    if (Text* label = amountText.Get()) {
        label->text = Amount > 0 ? "+" + std::to_string(Amount) : std::to_string(Amount);
        label->color = Amount < 0 ? Color(1, 0, 0, 1) : Color(0, 1, 0, 1);
    }
    t_ = 0;
    if (auto* rt = GetComponent<RectTransform>()) from_ = rt->anchoredPosition;
}

void Cash::Update() {
    // The flight: a smooth glide from where it appeared into the landing zone. Canvas units are
    // the same at every level of the hierarchy, so moving the anchored position by the distance
    // to go moves the item there whatever its anchors.
    auto* rt = GetComponent<RectTransform>();
    CashUpdater* zone = CashUpdater::Current.Get();
    auto* zoneRect = zone ? zone->GetComponent<RectTransform>() : nullptr;
    if (!rt || !zoneRect) return;
    if (t_ == 0) startCenter_ = rt->WorldRect().center();
    t_ = flightSeconds > 0 ? Mathf::Clamp01(t_ + Time::unscaledDeltaTime() / flightSeconds) : 1.0f;
    const float eased = t_ * t_ * (3 - 2 * t_);
    const Vector2 target = zoneRect->WorldRect().center();
    rt->anchoredPosition = from_ + (target - startCenter_) * eased;
}

void CashUpdater::Update() {
    // Nearly every frame has nothing in flight; the zone's rectangle is worth working out only then.
    if (Cash::Flying().empty()) return;
    auto* zoneRect = GetComponent<RectTransform>();
    if (!zoneRect) return;
    const Rect zone = zoneRect->WorldRect();
    // A landing sends the item back to the pool, which takes it off the list: walk a copy.
    landing_.assign(Cash::Flying().begin(), Cash::Flying().end());
    for (const Ref<Cash>& ref : landing_) {
        Cash* item = ref.Get();
        if (!item || !item->isActiveAndEnabled()) continue;
        auto* rt = item->GetComponent<RectTransform>();
        if (rt && zone.Contains(rt->WorldRect().center())) OnAmountArrived(item);
    }
}

void CashUpdater::OnAmountArrived(Cash* item) {
    if (!item) return;
    if (GUIManager* hud = GUIManager::Instance.Get()) {
        if (item->isCash)
            hud->CashUpdater(item->Amount);
        else
            hud->ExperienceUpdater(item->Amount);
    }
    GameManager::IsCashUpdated = false;
    if (ObjectPool* pool = GameManager::ObjectPool.Get())
        pool->ReturnObject(item->gameObject());
    else
        item->gameObject()->SetActive(false);
}

}  // namespace torvan
