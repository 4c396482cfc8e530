/*
 * Each frame, reads the car's engine state, rpm and throttle and sets the pitch and volume of a
 * looping source from them. Start must have found the car and the source first; without either,
 * LateUpdate does nothing.
 */
#include "engine/vehicle/EngineSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/vehicle/VehicleController.h"

namespace torvan {

void EngineSound::Start() {
    if (!vehicle) vehicle = gameObject()->GetComponent<VehicleController>();
    if (!source) {
        AudioSource* s = gameObject()->GetComponent<AudioSource>();
        if (!s) {
            s = gameObject()->AddComponent<AudioSource>();
            s->playOnAwake = false;
        }
        source = s;
    }
    if (!source->clip) source->clip = SynthClips::EngineLoop();
    source->loop = true;
}

// With clipRpm 1000 and the default limits, 300 rpm gives 0.3, while 4500 rpm is held at 4.
float EngineSound::PitchFor(float rpm) const {
    if (clipRpm <= 0) return 1;
    return Mathf::Clamp(rpm / clipRpm, minPitch, maxPitch);
}

void EngineSound::LateUpdate() {
    VehicleController* car = vehicle.Get();
    AudioSource* s = source.Get();
    if (!car || !s || !s->isActiveAndEnabled()) return;
    const bool cranking = car->engineStarting();
    if (!car->engineRunning() && !cranking) {
        if (s->isPlaying()) s->Stop();
        return;
    }
    // Late in the frame, so the pitch is the rpm of this frame's last physics step.
    s->pitch = PitchFor(cranking ? crankingRpm : car->engineRPM());
    // Cranking plays at idle volume whatever the pedal does. By default, half throttle gives
    // 0.725.
    const float throttle = cranking ? 0.0f : Mathf::Clamp01(car->throttleInput);
    s->SetVolume(Mathf::Lerp(idleVolume, fullThrottleVolume, throttle));
    if (!s->isPlaying()) s->Play();
}

}  // namespace torvan
