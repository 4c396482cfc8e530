#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/WorldOrigin.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// The night in the tent: while shown, the sleep camera drifts back from the camp's camera point
/// and the screen fades; at the end the day comes back and the player wakes outside the camp.
class SleepCutscene : public Component, public IOriginShiftHandler {
public:
    float duration = 4;           ///< seconds of game time
    Ref<Transform> sleepCamera;   ///< the camera the cutscene moves
    float fade = 0;               ///< 0..1, for the window's dimming

    void OnEnable() override;
    void OnDisable() override;
    void OnOriginShift(const Vector3& offset) override { from_ -= offset; }

private:
    Routine Play();
    Vector3 from_;  ///< where the camera started drifting from
};

}  // namespace torvan
