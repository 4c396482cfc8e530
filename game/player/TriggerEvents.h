#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace torvan {

/// Turns trigger contacts with colliders tagged `m_tag` into scene-wired events: on entering, on
/// leaving, and (when asked for) repeatedly while the contact lasts.
class TriggerEvents : public Component {
public:
    std::string m_tag;
    /// Paces the stay event: it repeats every delayOnStay² seconds of contact (0.25 s at 0.5).
    float delayOnStay = 0.5f;
    bool canUseTriggerStay = false;
    Event<> onTriggerEnter;
    Event<> onTriggerStay;
    Event<> onTriggerExit;

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    bool Matches(const Collider* other) const;

    float timer = 0;
};

}  // namespace torvan
