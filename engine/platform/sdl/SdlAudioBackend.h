#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMixer.h"

namespace torvan {

class Engine;

/// Plays the engine's voices on the default sound device: SDL pulls stereo float samples from an
/// AudioMixer on its own thread, and each frame's Submit swaps the new voice set in under the
/// device lock.
class SdlAudioBackend final : public AudioBackend {
public:
    /// Opens the default output device; null, with SDL's reason in `error`, when there is none.
    static std::unique_ptr<SdlAudioBackend> Open(std::string& error);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    void Submit(const std::vector<AudioVoice>& voices, const AudioListenerState& listener) override;

    int sampleRate() const { return mixer_.sampleRate(); }

private:
    SdlAudioBackend() = default;
    static void Fill(void* self, Uint8* stream, int bytes);

    SDL_AudioDeviceID device_ = 0;
    AudioMixer mixer_;
};

/// WINDOWED RUNS ONLY (call from app/main.cpp once the window is open): makes the game's
/// synthesised clips and routes the engine's sound to the default audio device. Without a device
/// it logs one line and the game plays on silently.
void InstallSdlAudio(Engine& engine);

}  // namespace torvan
