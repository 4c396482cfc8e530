/*
 * Turns the voices submitted each frame into interleaved stereo. Submit matches them by id to the
 * voices held here and sets their target gains, while Mix moves each voice through its clip and
 * eases its gains towards those targets. The two meet only in the voice list, which has no lock of
 * its own. A voice missing from a submission is kept until its gains reach zero or its clip ends,
 * so it fades out instead of being cut off.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/math/Mathf.h"

namespace torvan {

namespace {

// Moves `gain` towards `target` by at most `slew`.
float Slew(float gain, float target, float slew) {
    if (gain < target) return Mathf::Min(target, gain + slew);
    return Mathf::Max(target, gain - slew);
}

}  // namespace

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(std::max(1, sampleRate)) { voices_.reserve(32); }

// Works out the left and right gains a voice should head for. With blend 1, volume 1, minDistance
// 1 and a source 2 units straight to the right, falloff is 0.5 and pan is 1, giving left 0 and
// right 0.5.
void AudioMixer::Targets(Voice& v, const AudioVoice& in, const AudioListenerState& listener) const {
    float left = Mathf::Max(0.0f, in.volume);
    float right = left;
    const float blend = Mathf::Clamp01(in.spatialBlend);
    if (blend > 0) {
        const Vector3 offset = in.position - listener.position;
        const float distance = offset.magnitude();
        const float falloff = distance > minDistance ? minDistance / distance : 1.0f;
        float pan = 0;
        // A source on top of the listener has no direction, so it stays centred and the division
        // by distance is skipped.
        if (distance > 1e-4f)
            pan = Vector3::Dot(offset / distance, listener.rotation * Vector3(1, 0, 0)) * blend;
        const float gain = Mathf::Lerp(1.0f, falloff, blend);
        // Balance rather than constant power, so a 2D voice plays at exactly its volume.
        left *= gain * (pan > 0 ? 1 - pan : 1.0f);
        right *= gain * (pan < 0 ? 1 + pan : 1.0f);
    }
    v.target[0] = left;
    v.target[1] = right;
}

void AudioMixer::Submit(const std::vector<AudioVoice>& voices, const AudioListenerState& listener) {
    // Every voice is marked absent first; those found in the list below are marked present again.
    for (Voice& v : voices_) v.submitted = false;
    for (const AudioVoice& in : voices) {
        if (!in.clip) continue;
        const double rate = in.clip->frequency();
        const double length = in.clip->samples();
        auto it = std::find_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == in.id; });
        if (it == voices_.end()) {
            Voice v;
            v.id = in.id;
            v.clip = in.clip;
            v.frame = in.time <= startSlackSeconds ? 0.0 : in.time * rate;
            // Targets must be set before the starting gains are copied from them. A voice that
            // arrives paused starts at 0 instead and ramps up once it is resumed.
            Targets(v, in, listener);
            // A new voice starts at its volume: clips begin from silence, and a ramp would only
            // soften the attack of the short ones.
            v.gain[0] = in.paused ? 0.0f : v.target[0];
            v.gain[1] = in.paused ? 0.0f : v.target[1];
            voices_.push_back(std::move(v));
            it = voices_.end() - 1;
        } else {
            double drift = std::fabs(it->frame - in.time * rate);
            // On a loop the distance is measured the short way round: in a 1 s clip, positions
            // 0.98 and 0.02 are 0.04 s apart, not 0.96, so wrapping at slightly different moments
            // doesn't count as a seek.
            if (in.loop && length > 0) {
                drift = std::fmod(drift, length);
                drift = std::min(drift, length - drift);
            }
            if (drift > resyncSeconds * rate) {
                it->frame = in.time * rate;
                // A seek also revives a voice that had already played to its end.
                it->finished = false;
            }
            Targets(*it, in, listener);
        }
        // The game's time for a voice can sit on or past the end for a frame; never index past it.
        if (it->frame < 0) it->frame = 0;
        if (it->frame >= length) {
            if (in.loop && length > 0) {
                it->frame = std::fmod(it->frame, length);
            } else {
                it->finished = true;
            }
        }
        it->pitch = Mathf::Max(0.0f, in.pitch);
        it->loop = in.loop;
        it->paused = in.paused;
        it->submitted = true;
    }
}

// Adds one voice to `out` and stores its position and gains for the next block. A paused or absent
// voice aims for zero gain but keeps advancing while it fades.
void AudioMixer::MixVoice(Voice& v, float* out, int frames) const {
    const bool silent = v.paused || !v.submitted;
    const float targetL = silent ? 0.0f : v.target[0];
    const float targetR = silent ? 0.0f : v.target[1];
    const AudioClip* clip = v.clip.get();
    const int length = clip && clip->hasData() ? clip->samples() : 0;
    if (length == 0 || v.finished) {
        // Nothing to play: a clip known only by its length, or one that has ended.
        v.gain[0] = targetL;
        v.gain[1] = targetR;
        return;
    }
    const float* data = clip->data().data();
    const int channels = clip->channels();
    // Clip frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz output moves 0.91875
    // frames each time.
    const double step = static_cast<double>(v.pitch) * clip->frequency() / sampleRate_;
    const float slew = 1.0f / static_cast<float>(std::max(1, rampFrames));
    float gainL = v.gain[0];
    float gainR = v.gain[1];
    for (int i = 0; i < frames; ++i) {
        gainL = Slew(gainL, targetL, slew);
        gainR = Slew(gainR, targetR, slew);
        if (gainL == 0 && gainR == 0 && targetL == 0 && targetR == 0) {
            // Faded out: a paused voice holds its place here; a muted one plays on unheard.
            if (silent) break;
            // Nothing is audible for the rest of the block, so the position skips over all
            // remaining frames at once.
            v.frame += step * (frames - i);
            if (v.frame >= length) {
                if (v.loop) {
                    v.frame = std::fmod(v.frame, length);
                } else {
                    v.finished = true;
                }
            }
            break;
        }
        const int i0 = static_cast<int>(v.frame);
        const float f = static_cast<float>(v.frame - i0);
        int i1 = i0 + 1;
        // Past the last frame a loop blends into its first frame, while a clip that ends blends
        // into silence (-1).
        if (i1 >= length) i1 = v.loop ? 0 : -1;
        float left, right;
        if (channels == 1) {
            const float s = data[i0] * (1 - f) + (i1 >= 0 ? data[i1] : 0.0f) * f;
            left = right = s;
        } else {
            // Only the first two channels are heard when a clip has more.
            const float* a = data + static_cast<std::size_t>(i0) * channels;
            left = a[0] * (1 - f);
            right = a[1] * (1 - f);
            if (i1 >= 0) {
                const float* b = data + static_cast<std::size_t>(i1) * channels;
                left += b[0] * f;
                right += b[1] * f;
            }
        }
        out[2 * i] += left * gainL;
        out[2 * i + 1] += right * gainR;
        v.frame += step;
        if (v.frame >= length) {
            if (v.loop) {
                // fmod rather than one subtraction, since a single step can be longer than a very
                // short clip.
                v.frame = std::fmod(v.frame, length);
            } else {
                v.finished = true;
                break;
            }
        }
    }
    v.gain[0] = gainL;
    v.gain[1] = gainR;
}

void AudioMixer::Mix(float* out, int frames) {
    if (frames <= 0) return;
    std::fill(out, out + 2 * static_cast<std::size_t>(frames), 0.0f);
    for (Voice& v : voices_) MixVoice(v, out, frames);
    // A finished voice stays while it is still submitted; if it were dropped, the next Submit
    // would take its id for a new voice and could play it again.
    std::erase_if(voices_, [](const Voice& v) {
        return !v.submitted && (v.finished || (v.gain[0] == 0 && v.gain[1] == 0));
    });
    // Voices are summed without a limit, so the total is clamped only once all of them are in.
    for (int i = 0; i < 2 * frames; ++i) out[i] = Mathf::Clamp(out[i], -1.0f, 1.0f);
}

double AudioMixer::VoicePosition(uint64_t id) const {
    for (const Voice& v : voices_)
        if (v.id == id) return v.clip ? v.frame / v.clip->frequency() : 0.0;
    return -1;
}

}  // namespace torvan
