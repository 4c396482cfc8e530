/*
 * Loads the game data and then the record of five item kinds in turn, stopping at the first that
 * is missing or that names another kind than its file.
 */
#include "game/scenes/RequiredAssets.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "game/profile/GameData.h"
#include "game/supplies/EPickableType.h"
#include "game/supplies/Pickable.h"

namespace torvan {

bool LoadRequiredAssets() {
    if (!Resources::Load<GameData>("GameData")) return false;
    for (EPickableType kind : {EPickableType::Gasoline, EPickableType::PumpNozzel, EPickableType::EngineOil,
                               EPickableType::Coolant, EPickableType::Tent}) {
        const std::string name = std::string("Pickables/") + ToString(kind);
        const Pickable* record = Resources::Load<Pickable>(name);
        if (!record) return false;
        // A record can load and still be the wrong one: Coolant's data copied into Tent's file
        // stops here.
        if (record->PickableType != kind) {
            Log::Error(Resources::FileOf(name) + ": \"PickableType\" is \"" + record->Name() + "\", not \"" +
                       ToString(kind) + "\"");
            return false;
        }
    }
    return true;
}

}  // namespace torvan
