#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class Interaction;

/// The car's doors, cap and lids as one group, so getting in or out shuts them all, and the
/// figure at the wheel.
class CarInteractions : public Component {
public:
    Ref<GameObject> driver;
    std::vector<Ref<Interaction>> interactions;

    /// Close() on every interaction, in list order.
    void CloseAll();
    void SetDriver(bool visible);
};

}  // namespace torvan
