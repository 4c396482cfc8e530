#pragma once
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"

namespace torvan {

/// Slides a panel between its open and closed places as its animator's bool says, so whoever
/// opens it only flips the bool. Closed, the panel sits off its parent and is not drawn.
class PanelSlide : public Component {
public:
    std::string boolName = "IsOpen";
    Vector2 openPosition{0, 0};
    Vector2 closedPosition{0, 0};
    float seconds = 0.25f;  ///< real time: the shop is used with the game paused too
    /// What is shown and hidden with the slide (a child holding the panel's content).
    Ref<GameObject> content;

    void Update() override {
        auto* anim = GetComponent<Animator>();
        auto* rt = GetComponent<RectTransform>();
        if (!anim || !rt) return;
        const bool open = anim->GetBool(boolName);
        const float step = seconds > 0 ? Time::unscaledDeltaTime() / seconds : 1.0f;
        t_ = Mathf::Clamp01(t_ + (open ? step : -step));
        rt->anchoredPosition = Vector2::Lerp(closedPosition, openPosition, t_ * t_ * (3 - 2 * t_));
        if (GameObject* c = content.Get(); c && c->activeSelf() != (t_ > 0)) c->SetActive(t_ > 0);
    }

    float openness() const { return t_; }

private:
    float t_ = 0;
};

}  // namespace torvan
