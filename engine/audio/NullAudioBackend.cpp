/*
 * Copies each submission over the previous one and counts how many came.
 */
#include "engine/audio/NullAudioBackend.h"

namespace torvan {

void NullAudioBackend::Submit(const std::vector<AudioVoice>& voices, const AudioListenerState& listener) {
    voices_ = voices;
    listener_ = listener;
    submitCount_ += 1;
}

}  // namespace torvan
