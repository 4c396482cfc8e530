#pragma once
#include "engine/core/GameObject.h"

namespace torvan {

/// The trigger in front of one pump: the player standing there makes it the pump the hose of
/// the next fill comes from.
class SetPumpIndex : public Component {
public:
    int index = 1;

    void OnTriggerEnter(Collider* other) override;
};

}  // namespace torvan
