#include "engine/platform/sdl/SdlAudioBackend.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace torvan {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> backend(new SdlAudioBackend());
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    // About 10 ms a buffer: short enough that a shot lands with its muzzle flash.
    want.samples = 512;
    want.callback = &SdlAudioBackend::Fill;
    want.userdata = backend.get();
    SDL_AudioSpec got{};
    backend->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (backend->device_ == 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The device has not started yet, so nothing reads the mixer while it is replaced.
    backend->mixer_ = AudioMixer(got.freq);
    SDL_PauseAudioDevice(backend->device_, 0);
    return backend;
}

SdlAudioBackend::~SdlAudioBackend() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioBackend::Fill(void* self, Uint8* stream, int bytes) {
    // SDL holds the device lock while it calls this, which is what keeps Submit out.
    auto* backend = static_cast<SdlAudioBackend*>(self);
    backend->mixer_.Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void SdlAudioBackend::Submit(const std::vector<AudioVoice>& voices, const AudioListenerState& listener) {
    SDL_LockAudioDevice(device_);
    mixer_.Submit(voices, listener);
    SDL_UnlockAudioDevice(device_);
}

void InstallSdlAudio(Engine& engine) {
    SynthClips::Prepare();
    std::string error;
    auto backend = SdlAudioBackend::Open(error);
    if (!backend) {
        Log::Warning("No sound device (" + error + "); playing without sound");
        return;
    }
    Log::Info("Sound: " + std::to_string(backend->sampleRate()) + " Hz stereo");
    engine.System<AudioSystem>().SetBackend(std::move(backend));
}

}  // namespace torvan
