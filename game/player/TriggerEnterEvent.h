#pragma once
#include <string>

#include "engine/core/Event.h"
#include "engine/core/GameObject.h"

namespace torvan {

/// Raises a scene-wired event when a collider tagged `_tag` enters this trigger.
class TriggerEnterEvent : public Component {
public:
    std::string _tag;
    Event<> onTriggerEnter;

    void OnTriggerEnter(Collider* other) override;
};

}  // namespace torvan
