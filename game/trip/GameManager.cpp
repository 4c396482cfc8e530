#include "game/trip/GameManager.h"

#include "game/trip/ObjectPool.h"

namespace torvan {

void GameManager::Awake() {
    Instance = this;
    ObjectPool = GetComponent<torvan::ObjectPool>();
    CanShowWrongMsg = false;
    IsCashUpdated = false;
}

}  // namespace torvan
