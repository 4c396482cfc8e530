/*
 * Keeps the game's own account of what a source plays: one main clip plus a list of one-shots, all
 * under a single pause flag. Play, Stop and the rest only change this state. Each frame the audio
 * system calls Advance to move the times on and then CollectVoices to describe what is left, so a
 * sound that ends in Advance is missing from that frame's voices, which tells the backend it is
 * over.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace torvan {

void AudioSource::SetVolume(float volume) { volume_ = Mathf::Clamp01(volume); }

bool AudioSource::CanPlay(const char* what) const {
    if (isActiveAndEnabled()) return true;
    Log::Warning(std::string("AudioSource.") + what + ": can not play a disabled audio source ('" + name() +
                 "')");
    return false;
}

void AudioSource::Play() {
    if (!CanPlay("Play") || !clip) return;
    // A paused clip resumes where it was, as UnPause would; a sounding one starts over.
    if (playback_.paused && playback_.playing) {
        // The voice id stays the same, so the backend carries on with the voice it holds.
        // One-shots share the flag and resume too.
        playback_.paused = false;
        return;
    }
    playback_.paused = false;
    if (playback_.playing) playback_.time = 0;
    playback_.playing = true;
    // A new id makes a restart a separate voice: the mixer fades out the old one and starts this
    // one at its beginning, where the same id could pass for small clock drift.
    playback_.voiceId = AudioSystem::Get().NextVoiceId();
}

void AudioSource::Stop() {
    playback_.playing = false;
    playback_.paused = false;
    playback_.time = 0;
    playback_.oneShots.clear();
}

void AudioSource::Pause() {
    // With nothing playing the flag stays clear; otherwise the next one-shot would start out held.
    if (playback_.playing || !playback_.oneShots.empty()) playback_.paused = true;
}

void AudioSource::UnPause() { playback_.paused = false; }

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    // On a paused source the one-shot is still added, but waits with the others until the pause
    // ends.
    if (!CanPlay("PlayOneShot") || !oneShot) return;
    playback_.oneShots.push_back(OneShot{.id = AudioSystem::Get().NextVoiceId(),
                                         .clip = std::move(oneShot),
                                         .time = 0,
                                         .volumeScale = Mathf::Max(0.0f, volumeScale)});
}

bool AudioSource::isPlaying() const {
    return !playback_.paused && (playback_.playing || !playback_.oneShots.empty());
}

void AudioSource::SetTime(float seconds) {
    // Without a clip the length is 0, so the time becomes 0 whatever is asked for.
    const float length = clip ? clip->length() : 0.0f;
    playback_.time = Mathf::Clamp(seconds, 0.0f, length);
}

void AudioSource::Advance(double seconds) {
    if (playback_.paused) return;
    // Time in the clip runs at the pitch: 0.02 s at pitch 1.5 moves it 0.03 s, and pitch 0 holds
    // it in place.
    const double step = seconds * Mathf::Max(pitch, 0.0f);
    if (playback_.playing) {
        const double length = clip ? clip->length() : 0.0;
        double t = playback_.time + step;
        if (t >= length) {
            // The overshoot carries into the next round: 1.9 s plus 0.3 s in a 2 s loop gives 0.2
            // s. A clip of length 0 ends even when looping, as fmod by 0 has no usable result.
            if (loop && length > 0) {
                t = std::fmod(t, length);
            } else {
                playback_.playing = false;
                t = 0;
            }
        }
        playback_.time = static_cast<float>(t);
    }
    std::erase_if(playback_.oneShots, [step](OneShot& s) {
        s.time = static_cast<float>(s.time + step);
        return s.time >= s.clip->length();
    });
}

void AudioSource::CollectVoices(std::vector<AudioVoice>& out, const AudioListenerState& listener) const {
    // Paused voices stay in the set, so the backend holds them instead of ending them.
    const bool held = playback_.paused || (listener.paused && !ignoreListenerPause);
    // Muting sets only the gain to 0; the voice is still handed over, so it is at the right place
    // when unmuted.
    const float gain = mute ? 0.0f : volume_ * listener.volume;
    const Vector3 position = transform()->position();
    auto voice = [&](uint64_t id, const std::shared_ptr<AudioClip>& c, float t, float scale, bool loops) {
        out.push_back(AudioVoice{.id = id,
                                 .clip = c,
                                 .time = t,
                                 .volume = gain * scale,
                                 .pitch = Mathf::Max(pitch, 0.0f),
                                 .loop = loops,
                                 .paused = held,
                                 .spatialBlend = spatialBlend,
                                 .position = position});
    };
    if (playback_.playing && clip) voice(playback_.voiceId, clip, playback_.time, 1.0f, loop);
    for (const OneShot& s : playback_.oneShots) voice(s.id, s.clip, s.time, s.volumeScale, false);
}

void AudioSource::OnEnable() {
    AudioSystem::Get().Register(this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Clears the one-shots and any pause as well, so enabling the source again doesn't bring old
    // sounds back.
    Stop();
    AudioSystem::Get().Unregister(this);
}

}  // namespace torvan
