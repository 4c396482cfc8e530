/*
 * Ties the game's statics to the current engine: Begin asks it for the AppRun system, whose
 * constructor resets trip, pump, camp and quest state. With no current engine, nothing happens.
 */
#include "game/trip/AppRun.h"

#include "game/frontend/QuestManager.h"
#include "game/trip/GameManager.h"

namespace torvan {

void AppRun::Begin() {
    if (Engine* engine = Engine::Current()) engine->System<AppRun>();
}

void AppRun::ResetStatics() {
    GameManager::ResetTripStatics();
    GameManager::PumpIndex = 0;
    GameManager::CurrentCamp = nullptr;
    GameManager::campCameraPosition = nullptr;
    GameManager::campExitPosition = nullptr;
    QuestManager::CurrentQuestIndex = -1;
    QuestManager::CurrentQuest = nullptr;
}

}  // namespace torvan
