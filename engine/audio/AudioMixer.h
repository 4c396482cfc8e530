#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace torvan {

class AudioClip;

/// The software mixer behind the windowed audio backend, kept free of any audio device so it can
/// be run and checked directly. The game thread hands it the frame's voices with Submit; the
/// device pulls stereo samples with Mix. Whoever calls both from two threads must keep them apart
/// (the SDL backend holds the device lock around Submit).
///
/// Each voice plays from its clip at `pitch` (resampled, linear interpolation), loops if asked,
/// holds its place while paused and is gone once missing from a submission. Gain changes, pauses
/// and ends are ramped over a few milliseconds so they never click. AudioVoice::volume already
/// carries the listener volume. Positioned voices are panned and fade with distance from the
/// listener.
class AudioMixer {
public:
    /// Output frames per second; the output is always stereo.
    explicit AudioMixer(int sampleRate = 48000);

    int sampleRate() const { return sampleRate_; }

    /// The voices that should sound from now on; allocation-free once the voice list has grown to
    /// its working size.
    void Submit(const std::vector<AudioVoice>& voices, const AudioListenerState& listener);
    /// Writes `frames` stereo frames (left, right interleaved, -1..1) into `out`.
    void Mix(float* out, int frames);

    /// Where the mixer plays voice `id`, seconds into its clip; negative when it holds no such voice.
    double VoicePosition(uint64_t id) const;
    /// Voices still held (sounding, paused or fading out).
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    /// Frames a gain change takes: 0 to full in this many.
    int rampFrames = 240;
    /// Seconds the game's idea of a voice's position may differ from the mixer's before the mixer
    /// jumps to it (a seek); smaller drifts are the two clocks ticking apart and are left alone.
    double resyncSeconds = 0.25;
    /// A new voice the game reports this many seconds in or less starts at its beginning: the
    /// game clock moved it on by the frame it started in, which would clip a short sound's attack.
    double startSlackSeconds = 0.1;
    /// Distance within which a positioned voice plays at full volume; it halves each time the
    /// distance doubles beyond.
    float minDistance = 1;

private:
    struct Voice {
        uint64_t id = 0;
        std::shared_ptr<AudioClip> clip;
        double frame = 0;  ///< position in clip frames
        float pitch = 1;
        float gain[2] = {};    ///< what the last mixed frame used, left and right
        float target[2] = {};  ///< where the gain is heading
        bool loop = false;
        bool paused = false;
        bool submitted = true;  ///< in the latest submission; once not, it fades out and goes
        bool finished = false;  ///< played to its end (not looping)
    };
    void Targets(Voice& v, const AudioVoice& in, const AudioListenerState& listener) const;
    void MixVoice(Voice& v, float* out, int frames) const;

    int sampleRate_;
    std::vector<Voice> voices_;
};

}  // namespace torvan
