#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace torvan {

class AudioListener;
class AudioSource;

/// Moves every enabled audio source on by the frame's unscaled time and hands the voices that
/// should sound to the backend, at the end of each frame. Owns the listener's global volume and
/// pause for its engine.
class AudioSystem final : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;
    static AudioSystem& Get();

    void Render() override;

    float volume() const { return volume_; }
    void SetVolume(float volume);  ///< clamped to 0..1
    bool paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }

    /// A null backend until the platform layer installs a real one.
    AudioBackend& backend() { return *backend_; }
    void SetBackend(std::unique_ptr<AudioBackend> backend);

    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void RegisterListener(AudioListener* listener);
    void UnregisterListener(AudioListener* listener);
    std::vector<AudioSource*> sources() const;
    /// The first enabled listener, or null.
    AudioListener* listener() const;
    uint64_t NextVoiceId() { return ++lastVoiceId_; }

private:
    Engine& engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Ref<AudioSource>> sources_;
    std::vector<Ref<AudioListener>> listeners_;
    std::vector<AudioVoice> voices_;
    std::vector<AudioSource*> live_;
    float volume_ = 1;
    bool paused_ = false;
    uint64_t lastVoiceId_ = 0;
};

}  // namespace torvan
