#pragma once
#include "engine/core/Engine.h"

namespace torvan {

/// One run of the app is one engine: the game's statics that the app starts with (the last
/// pump entered, the quest chain, the camp pitched last) belong to it. The first trip scene an
/// engine builds starts the run and puts them back to their first-launch values, so a new
/// engine never inherits another's progress; later trip scenes in the same engine keep them.
class AppRun : public EngineSystem {
public:
    explicit AppRun(Engine&) { ResetStatics(); }

    /// Starts the current engine's app run if it has not started yet.
    static void Begin();
    /// Every game static to its value at app launch.
    static void ResetStatics();
};

}  // namespace torvan
