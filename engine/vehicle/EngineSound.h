#pragma once
#include "engine/audio/SynthClips.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class AudioSource;
class VehicleController;

/// The engine note of a car: loops a clip on an AudioSource with the pitch following the
/// engine's rpm and the volume following the throttle. Silent while the engine is off; a low
/// churn while the starter turns.
class EngineSound final : public Component {
public:
    /// The car; null looks for one on this object when the component starts.
    Ref<VehicleController> vehicle;
    /// Where the note plays; null uses (or adds) one on this object. Its clip is the synthesised
    /// engine loop unless the scene set another.
    Ref<AudioSource> source;
    /// rpm at which the clip plays at pitch 1 (the rpm it was recorded or synthesised at).
    float clipRpm = SynthClips::kEngineLoopRpm;
    /// rpm the starter turns the engine at, for the cranking sound.
    float crankingRpm = 300;
    /// Pitch limits, so an extreme rpm never turns the loop into a whine or a buzz.
    float minPitch = 0.1f;
    float maxPitch = 4;
    /// Volume 0..1 with the throttle closed and fully open.
    float idleVolume = 0.45f;
    float fullThrottleVolume = 1;

    void Start() override;
    void LateUpdate() override;

    /// The pitch the note plays at for `rpm`.
    float PitchFor(float rpm) const;
};

}  // namespace torvan
