#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class ObjectPool;

/// The trip scene's controller. Publishes the scene's shared objects in static slots that the
/// other trip components read; the next trip scene's controller overwrites them, and a slot
/// whose object is gone reads null.
class GameManager : public Component {
public:
    static inline Ref<GameManager> Instance;
    static inline Ref<torvan::ObjectPool> ObjectPool;
    static inline int PumpIndex = 0;
    static inline int WeaponIndex = -1;
    static inline bool CanShowWrongMsg = false;
    static inline bool IsCashUpdated = false;

    /// The first-person player's object.
    Ref<GameObject> Player;

    void Awake() override;
};

}  // namespace torvan
