#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace torvan {

class AudioClip;

/// Plays a clip, and any number of one-shots, at this object's position. Playback runs on
/// unscaled time (pausing the game clock doesn't stop sound) and stops for everyone while
/// AudioListener::pause() is set, except sources with `ignoreListenerPause`.
class AudioSource final : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    float pitch = 1;  ///< playback rate; below 0 counts as 0 (no reverse playback)
    bool loop = false;
    /// Plays `clip` whenever the source becomes enabled.
    bool playOnAwake = true;
    bool mute = false;
    float spatialBlend = 0;  ///< 0: 2D, 1: 3D
    bool ignoreListenerPause = false;

    float volume() const { return volume_; }
    /// Clamped to 0..1.
    void SetVolume(float volume);

    /// Starts `clip` from the beginning (from the time set with SetTime when stopped); a paused
    /// clip resumes instead.
    void Play();
    /// Stops the clip and every one-shot; the time returns to 0.
    void Stop();
    /// Holds the clip and the one-shots where they are.
    void Pause();
    void UnPause();
    /// Plays `clip` once on top of whatever plays, without changing `clip`, time or loop.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1);
    /// The clip or a one-shot is sounding (held by the listener's pause counts; Pause() doesn't).
    bool isPlaying() const;
    /// Seconds into the clip.
    float time() const { return playback_.time; }
    void SetTime(float seconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    struct OneShot {
        uint64_t id = 0;
        std::shared_ptr<AudioClip> clip;
        float time = 0;
        float volumeScale = 1;
    };
    // A copy made by Instantiate starts silent.
    struct Playback {
        bool playing = false;
        bool paused = false;
        uint64_t voiceId = 0;
        float time = 0;
        std::vector<OneShot> oneShots;
        Playback() = default;
        Playback(const Playback&) {}
        Playback& operator=(const Playback&) = delete;
    };

    bool CanPlay(const char* what) const;
    /// Moves playback on by `seconds` of unscaled time.
    void Advance(double seconds);
    void CollectVoices(std::vector<AudioVoice>& out, const AudioListenerState& listener) const;

    float volume_ = 1;
    Playback playback_;
};

}  // namespace torvan
