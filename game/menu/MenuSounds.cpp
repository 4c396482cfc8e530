/*
 * Synthesises three short clips sample by sample. Each public function keeps a static slot and
 * passes it to Made with a frame count and a generator; Made fills an empty slot once and then
 * returns the same shared clip. The frame counts given to Made repeat the expressions inside the
 * generators, so a change of length has to be made in both places.
 */
#include "game/menu/MenuSounds.h"

#include <cmath>
#include <mutex>
#include <vector>

namespace torvan::menu {
namespace {

constexpr int kRate = 44100;
constexpr double kTau = 6.283185307179586;

std::vector<float> Coo() {
    const int n = kRate * 6 / 10;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A rising then falling little voice: pitch glides up and back, fading in and out.
        const double pitch = 420 + 160 * std::sin(t / 0.6 * kTau / 2);
        // Half a sine over 0.6 s: 0 at the start, 1 at 0.3 s and about 0 at the end, so the sound
        // has no hard edges.
        const double envelope = std::sin(t / 0.6 * kTau / 2);
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(0.35 * envelope * (std::sin(kTau * pitch * t) + 0.3 * std::sin(kTau * 2 * pitch * t)));
    }
    return out;
}

std::vector<float> Ticks() {
    const int n = kRate / 2;
    std::vector<float> out(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Seconds since the latest tick: t = 0.3 gives 0.05. The half second holds exactly four
        // ticks, so the rhythm carries on across the loop.
        const double sinceTick = std::fmod(t, 0.125);
        out[static_cast<std::size_t>(i)] = static_cast<float>(0.4 * std::exp(-sinceTick / 0.006) * std::sin(kTau * 2400 * t));
    }
    return out;
}

std::vector<float> Chime() {
    const int n = kRate * 12 / 10;
    std::vector<float> out(static_cast<std::size_t>(n));
    const double notes[] = {523.25, 659.25, 783.99};
    for (int i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        double v = 0;
        for (int k = 0; k < 3; ++k) {
            const double start = k * 0.12;
            // The notes enter at 0, 0.12 and 0.24 s and ring over one another. Before a note's
            // start the exponent would be positive, making it louder than full level.
            if (t < start) continue;
            v += std::exp(-(t - start) / 0.35) * std::sin(kTau * notes[k] * (t - start));
        }
        // Three partials of at most 1 each add up to at most 3, so the factor keeps samples within
        // 0.9.
        out[static_cast<std::size_t>(i)] = static_cast<float>(0.3 * v);
    }
    return out;
}

std::shared_ptr<AudioClip> Made(std::shared_ptr<AudioClip>& slot, const char* name, int frames,
                                std::vector<float> (*make)()) {
    static std::mutex lock;
    // One mutex serves the three slots, so two threads asking at once cannot both build a clip.
    std::lock_guard guard(lock);
    if (!slot) slot = std::make_shared<AudioClip>(name, frames, kRate, 1, make);
    return slot;
}

}  // namespace

std::shared_ptr<AudioClip> CooSound() {
    static std::shared_ptr<AudioClip> clip;
    return Made(clip, "MenuCoo", kRate * 6 / 10, Coo);
}

std::shared_ptr<AudioClip> WheelTicks() {
    static std::shared_ptr<AudioClip> clip;
    return Made(clip, "WheelTicks", kRate / 2, Ticks);
}

std::shared_ptr<AudioClip> PrizeChime() {
    static std::shared_ptr<AudioClip> clip;
    return Made(clip, "PrizeChime", kRate * 12 / 10, Chime);
}

}  // namespace torvan::menu
