/*
 * Keeps the engine's sources and listeners, and once per frame turns them into the voice list the
 * backend receives. Render takes the listener's place and the global volume and pause, advances
 * each enabled source, collects its voices and submits them all in one call. Sources and listeners
 * sign themselves in and out through refs, and refs that no longer resolve are passed over.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cassert>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace torvan {

AudioSystem::AudioSystem(Engine& engine) : engine_(engine), backend_(std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Get() {
    Engine* e = Engine::Current();
    assert(e && "audio needs an engine");
    return e->System<AudioSystem>();
}

void AudioSystem::SetVolume(float volume) { volume_ = Mathf::Clamp01(volume); }

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Null brings back the null backend, so backend_ can be dereferenced without a check.
    backend_ = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
}

void AudioSystem::Register(AudioSource* source) {
    // A source listed twice would advance twice per frame and submit its voices twice.
    for (auto& s : sources_)
        if (s.Get() == source) return;
    sources_.emplace_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
    // Refs that have gone empty are cleared out on the same pass.
    std::erase_if(sources_, [source](const Ref<AudioSource>& s) { return !s || s.Get() == source; });
}

void AudioSystem::RegisterListener(AudioListener* listener) {
    for (auto& l : listeners_)
        if (l.Get() == listener) return;
    // The extra listener is still added below, so it takes over when the first one is removed.
    if (this->listener()) {
        Log::Warning("There are 2 audio listeners in the scene; the first one enabled is used");
    }
    listeners_.emplace_back(listener);
}

void AudioSystem::UnregisterListener(AudioListener* listener) {
    std::erase_if(listeners_, [listener](const Ref<AudioListener>& l) { return !l || l.Get() == listener; });
}

std::vector<AudioSource*> AudioSystem::sources() const {
    std::vector<AudioSource*> out;
    for (auto& s : sources_)
        if (AudioSource* p = s.Get()) out.push_back(p);
    return out;
}

AudioListener* AudioSystem::listener() const {
    for (auto& l : listeners_)
        if (AudioListener* p = l.Get()) return p;
    return nullptr;
}

void AudioSystem::Render() {
    const double dt = engine_.time().unscaledDeltaTime;
    AudioListenerState state{.volume = volume_, .paused = paused_};
    // Without a listener the state keeps its default position and rotation, and sources still
    // play.
    if (const AudioListener* l = listener()) {
        state.position = l->transform()->position();
        state.rotation = l->transform()->rotation();
    }
    // Both lists are kept between frames, so a steady scene hands voices over without allocating.
    std::vector<AudioVoice>& voices = voices_;
    voices.clear();
    // These raw pointers are refilled from the refs on each call and serve only the loop below.
    live_.clear();
    for (const auto& ref : sources_)
        if (AudioSource* p = ref.Get()) live_.push_back(p);
    for (AudioSource* s : live_) {
        if (!s->isActiveAndEnabled()) continue;
        // Advancing comes before collecting, so a clip started this frame is first reported one
        // step in, for example at 0.016 s; the mixer's startSlackSeconds allows for that.
        if (!paused_ || s->ignoreListenerPause) s->Advance(dt);
        s->CollectVoices(voices, state);
    }
    // Submitted even when empty, since that is how the backend learns that the last voices have
    // stopped.
    backend_->Submit(voices, state);
}

}  // namespace torvan
