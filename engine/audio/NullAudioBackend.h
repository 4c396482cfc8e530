#pragma once
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace torvan {

/// Plays nothing; keeps the last frame's voices so headless runs and tests can see what would sound.
class NullAudioBackend final : public AudioBackend {
public:
    void Submit(const std::vector<AudioVoice>& voices, const AudioListenerState& listener) override;

    const std::vector<AudioVoice>& voices() const { return voices_; }
    const AudioListenerState& listener() const { return listener_; }
    int submitCount() const { return submitCount_; }

private:
    std::vector<AudioVoice> voices_;
    AudioListenerState listener_;
    int submitCount_ = 0;
};

}  // namespace torvan
