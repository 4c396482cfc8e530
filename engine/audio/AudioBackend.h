#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace torvan {

class AudioClip;

/// One sound that should be audible (or held paused) after this frame.
struct AudioVoice {
    uint64_t id = 0;  ///< new for every Play and every one-shot, so a restart is a new voice
    std::shared_ptr<AudioClip> clip;
    float time = 0;    ///< playback position, seconds
    float volume = 1;  ///< final gain: source volume × one-shot scale × listener volume; 0 when muted
    float pitch = 1;
    bool loop = false;
    bool paused = false;     ///< held by AudioSource::Pause or AudioListener pause
    float spatialBlend = 0;  ///< 0: plain stereo, 1: fully positioned
    Vector3 position;
};

struct AudioListenerState {
    Vector3 position;
    Quaternion rotation;
    float volume = 1;
    bool paused = false;
};

/// Where sound goes. The audio system hands it the full set of voices once per frame; a voice
/// missing from the set has ended or been stopped.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Submit(const std::vector<AudioVoice>& voices, const AudioListenerState& listener) = 0;
};

}  // namespace torvan
