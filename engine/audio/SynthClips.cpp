#include "engine/audio/SynthClips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace torvan {

namespace {

constexpr double kRate = SynthClips::kSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;

// The clips must not depend on the game's random source (or draw from it): a private generator
// with fixed seeds keeps every run's sounds identical.
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    /// Uniform in -1..1.
    float Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        const uint64_t bits = (state_ * 0x2545F4914F6CDD1Dull) >> 40;  // 24 bits
        return static_cast<float>(bits) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint64_t state_;
};

int Frames(float seconds) { return static_cast<int>(std::lround(seconds * kRate)); }

double Time(int i) { return i / kRate; }

std::vector<float> WhiteNoise(int frames, uint64_t seed) {
    Noise n(seed);
    std::vector<float> out(frames);
    for (float& s : out) s = n.Next();
    return out;
}

float PoleCoefficient(double cutoffHz) {
    return static_cast<float>(1 - std::exp(-kTwoPi * cutoffHz / kRate));
}

// One-pole low-pass, run over the buffer twice as if it repeated, so a looping clip's filter
// state at its end matches its start and the loop has no seam.
void LowPassLooped(std::vector<float>& x, double cutoffHz) {
    const float a = PoleCoefficient(cutoffHz);
    float y = 0;
    for (float s : x) y += a * (s - y);
    for (float& s : x) s = (y += a * (s - y));
}

void LowPass(std::vector<float>& x, double cutoffHz) {
    const float a = PoleCoefficient(cutoffHz);
    float y = 0;
    for (float& s : x) s = (y += a * (s - y));
}

void HighPass(std::vector<float>& x, double cutoffHz, bool looped) {
    std::vector<float> low = x;
    if (looped) {
        LowPassLooped(low, cutoffHz);
    } else {
        LowPass(low, cutoffHz);
    }
    for (std::size_t i = 0; i < x.size(); ++i) x[i] -= low[i];
}

void Normalise(std::vector<float>& x, float peak) {
    float top = 0;
    for (float s : x) top = std::max(top, std::fabs(s));
    if (top <= 0) return;
    const float k = peak / top;
    for (float& s : x) s *= k;
}

// Short ramps at both ends of a one-off sound, so starting and ending it never clicks.
void Edges(std::vector<float>& x, float attackSeconds, float releaseSeconds) {
    const int n = static_cast<int>(x.size());
    const int attack = std::min(n, Frames(attackSeconds));
    const int release = std::min(n, Frames(releaseSeconds));
    for (int i = 0; i < attack; ++i) x[i] *= static_cast<float>(i) / attack;
    for (int i = 0; i < release; ++i) x[n - 1 - i] *= static_cast<float>(i) / release;
}

// A four-cylinder four-stroke at 1500 rpm: the crank turns 25 times a second and a cylinder fires
// 50 times. Every partial is a whole number of hertz, so one second repeats exactly.
std::vector<float> MakeEngineLoop() {
    const int n = Frames(SynthClips::kEngineLoopSeconds);
    const double crankHz = SynthClips::kEngineLoopRpm / 60.0;
    std::vector<float> out(n, 0.0f);
    Noise phases(11);
    for (int h = 1; h <= 40; ++h) {
        const double f = crankHz * h;
        // Firing harmonics (even orders) carry the note, odd orders the uneven cylinders' grumble,
        // and the exhaust resonates around 150 Hz.
        double amp = (h % 2 == 0 ? 1.0 : 0.35) / std::pow(h, 1.1);
        amp *= 1 + 1.5 * std::exp(-std::pow((f - 150) / 80, 2));
        const double phase = kTwoPi * (phases.Next() + 1) / 2;
        for (int i = 0; i < n; ++i)
            out[i] += static_cast<float>(amp * std::sin(kTwoPi * f * Time(i) + phase));
    }
    // Combustion rasp: noise in bursts, one per firing.
    std::vector<float> rasp = WhiteNoise(n, 12);
    const double firingHz = crankHz * 2;
    for (int i = 0; i < n; ++i) {
        const double phase = std::fmod(firingHz * Time(i), 1.0);
        rasp[i] *= static_cast<float>(std::exp(-phase / 0.2));
    }
    LowPassLooped(rasp, 1200);
    Normalise(rasp, 1);
    Normalise(out, 1);
    for (int i = 0; i < n; ++i) out[i] += 0.3f * rasp[i];
    Normalise(out, 0.8f);
    return out;
}

std::vector<float> MakeClick() {
    const int n = Frames(SynthClips::kClickSeconds);
    std::vector<float> out(n);
    Noise noise(21);
    for (int i = 0; i < n; ++i) {
        const double t = Time(i);
        const double tone = std::sin(kTwoPi * 1800 * t) * std::exp(-t / 0.006);
        const double tick = noise.Next() * std::exp(-t / 0.0015);
        out[i] = static_cast<float>(tone + 0.4 * tick);
    }
    Edges(out, 0.0005f, 0.005f);
    Normalise(out, 0.6f);
    return out;
}

// Band-passed noise, its level rocking the way a stream into a filler neck gurgles. The rocking
// rates are multiples of 0.5 Hz, so the two seconds loop.
std::vector<float> MakePour() {
    const int n = Frames(SynthClips::kPourSeconds);
    std::vector<float> out = WhiteNoise(n, 31);
    LowPassLooped(out, 2500);
    HighPass(out, 400, true);
    for (int i = 0; i < n; ++i) {
        const double t = Time(i);
        const double gurgle = 0.7 + 0.3 * std::sin(kTwoPi * 6 * t + 0.8 * std::sin(kTwoPi * 0.5 * t));
        out[i] *= static_cast<float>(gurgle);
    }
    Normalise(out, 0.5f);
    return out;
}

std::vector<float> MakeShot() {
    const int n = Frames(SynthClips::kShotSeconds);
    std::vector<float> blast = WhiteNoise(n, 41);
    for (int i = 0; i < n; ++i) {
        const double t = Time(i);
        blast[i] *= static_cast<float>(std::exp(-t / 0.05) + 0.15 * std::exp(-t / 0.3));
    }
    LowPass(blast, 3500);
    Normalise(blast, 1);
    // The thump: a low tone falling from 115 Hz to 55 Hz in a few milliseconds.
    std::vector<float> out(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = Time(i);
        phase += kTwoPi * (55 + 60 * std::exp(-t / 0.03)) / kRate;
        out[i] = blast[i] + static_cast<float>(0.8 * std::sin(phase) * std::exp(-t / 0.09));
    }
    Edges(out, 0.0005f, 0.02f);
    Normalise(out, 0.95f);
    return out;
}

std::vector<float> MakeThud() {
    const int n = Frames(SynthClips::kThudSeconds);
    std::vector<float> tick = WhiteNoise(n, 51);
    LowPass(tick, 800);
    std::vector<float> out(n);
    double phase = 0;
    for (int i = 0; i < n; ++i) {
        const double t = Time(i);
        phase += kTwoPi * (45 + 90 * std::exp(-t / 0.04)) / kRate;
        out[i] =
            static_cast<float>(std::sin(phase) * std::exp(-t / 0.08) + 2.0 * tick[i] * std::exp(-t / 0.01));
    }
    Edges(out, 0.001f, 0.02f);
    Normalise(out, 0.8f);
    return out;
}

// Three quick crunches of bright noise.
std::vector<float> MakeBite() {
    const int n = Frames(SynthClips::kBiteSeconds);
    std::vector<float> noise = WhiteNoise(n, 61);
    LowPass(noise, 4000);
    HighPass(noise, 1200, false);
    std::vector<float> out(n, 0.0f);
    for (double start : {0.0, 0.06, 0.11}) {
        for (int i = Frames(static_cast<float>(start)); i < n; ++i) {
            const double t = Time(i) - start;
            out[i] += static_cast<float>(noise[i] * std::exp(-t / 0.015));
        }
    }
    Edges(out, 0.001f, 0.02f);
    Normalise(out, 0.7f);
    return out;
}

// Noise swept from low to high and back, loudest in the middle of the stroke.
std::vector<float> MakeSwish() {
    const int n = Frames(SynthClips::kSwishSeconds);
    std::vector<float> noise = WhiteNoise(n, 71);
    std::vector<float> out(n);
    float low = 0;
    for (int i = 0; i < n; ++i) {
        const double u = static_cast<double>(i) / n;
        const double cutoff = 600 + 5000 * std::sin(u * std::numbers::pi);
        low += PoleCoefficient(cutoff) * (noise[i] - low);
        out[i] = static_cast<float>(low * std::pow(std::sin(u * std::numbers::pi), 2));
    }
    Edges(out, 0.005f, 0.02f);
    Normalise(out, 0.6f);
    return out;
}

// A soft breath of low noise with a pop at its start.
std::vector<float> MakePuff() {
    const int n = Frames(SynthClips::kPuffSeconds);
    std::vector<float> noise = WhiteNoise(n, 81);
    LowPass(noise, 900);
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) {
        const double t = Time(i);
        out[i] = static_cast<float>(noise[i] * std::exp(-t / 0.05) +
                                    0.5 * std::sin(kTwoPi * 180 * t) * std::exp(-t / 0.01));
    }
    Edges(out, 0.001f, 0.02f);
    Normalise(out, 0.6f);
    return out;
}

// Wood and string under strain: a train of tiny clicks, quickening as the string comes back.
std::vector<float> MakeBowDraw() {
    const int n = Frames(SynthClips::kBowDrawSeconds);
    std::vector<float> noise = WhiteNoise(n, 91);
    HighPass(noise, 700, false);
    LowPass(noise, 3000);
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) out[i] = 0.2f * noise[i];
    // Clicks 30 ms apart at first, 10 ms at full draw.
    for (double click = 0.01; click < SynthClips::kBowDrawSeconds - 0.03; click += 0.03 - 0.04 * click) {
        const int from = Frames(static_cast<float>(click));
        const int to = std::min(n, from + Frames(0.01f));
        for (int i = from; i < to; ++i) out[i] += static_cast<float>(noise[i] * std::exp(-(Time(i) - click) / 0.002));
    }
    Edges(out, 0.02f, 0.03f);
    Normalise(out, 0.5f);
    return out;
}

// The string's note and its octave ringing down, over the thump of the limbs.
std::vector<float> MakeBowRelease() {
    const int n = Frames(SynthClips::kBowReleaseSeconds);
    std::vector<float> out(n);
    for (int i = 0; i < n; ++i) {
        const double t = Time(i);
        const double f = 98 * (1 + 0.08 * std::exp(-t / 0.02));
        out[i] = static_cast<float>((std::sin(kTwoPi * f * t) + 0.5 * std::sin(kTwoPi * 2 * f * t) +
                                     0.25 * std::sin(kTwoPi * 3 * f * t)) *
                                    std::exp(-t / 0.09));
    }
    Edges(out, 0.001f, 0.03f);
    Normalise(out, 0.8f);
    return out;
}

// Two bright clacks: the empty magazine out, the full one home.
std::vector<float> MakeReload() {
    const int n = Frames(SynthClips::kReloadSeconds);
    std::vector<float> noise = WhiteNoise(n, 101);
    HighPass(noise, 1500, false);
    std::vector<float> out(n, 0.0f);
    for (auto [start, ring] : {std::pair{0.02, 2400.0}, std::pair{0.42, 1900.0}}) {
        for (int i = Frames(static_cast<float>(start)); i < n; ++i) {
            const double t = Time(i) - start;
            out[i] += static_cast<float>((noise[i] + 0.6 * std::sin(kTwoPi * ring * t)) * std::exp(-t / 0.012));
        }
    }
    Edges(out, 0.001f, 0.02f);
    Normalise(out, 0.7f);
    return out;
}

struct Recipe {
    std::string_view name;
    float seconds;
    std::vector<float> (*make)();
};

constexpr Recipe kRecipes[] = {{"EngineLoop", SynthClips::kEngineLoopSeconds, MakeEngineLoop},
                               {"Click", SynthClips::kClickSeconds, MakeClick},
                               {"Pour", SynthClips::kPourSeconds, MakePour},
                               {"Shot", SynthClips::kShotSeconds, MakeShot},
                               {"Thud", SynthClips::kThudSeconds, MakeThud},
                               {"Bite", SynthClips::kBiteSeconds, MakeBite},
                               {"Swish", SynthClips::kSwishSeconds, MakeSwish},
                               {"Puff", SynthClips::kPuffSeconds, MakePuff},
                               {"BowDraw", SynthClips::kBowDrawSeconds, MakeBowDraw},
                               {"BowRelease", SynthClips::kBowReleaseSeconds, MakeBowRelease},
                               {"Reload", SynthClips::kReloadSeconds, MakeReload}};

// Clips are immutable once made, so one set serves every engine in the process. Their samples
// are worked out the first time something plays them for real: a game without a sound device
// (every headless run) only ever needs their lengths.
std::shared_ptr<AudioClip> Shared(std::string_view name) {
    static std::mutex lock;
    static std::vector<std::shared_ptr<AudioClip>> made(std::size(kRecipes));
    for (std::size_t i = 0; i < std::size(kRecipes); ++i) {
        const Recipe& r = kRecipes[i];
        if (r.name != name) continue;
        std::lock_guard guard(lock);
        if (!made[i])
            made[i] = std::make_shared<AudioClip>(std::string(r.name), Frames(r.seconds), SynthClips::kSampleRate,
                                                  1, r.make);
        return made[i];
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> SynthClips::EngineLoop() { return Shared("EngineLoop"); }
std::shared_ptr<AudioClip> SynthClips::Click() { return Shared("Click"); }
std::shared_ptr<AudioClip> SynthClips::Pour() { return Shared("Pour"); }
std::shared_ptr<AudioClip> SynthClips::Shot() { return Shared("Shot"); }
std::shared_ptr<AudioClip> SynthClips::Thud() { return Shared("Thud"); }
std::shared_ptr<AudioClip> SynthClips::Bite() { return Shared("Bite"); }
std::shared_ptr<AudioClip> SynthClips::Get(std::string_view name) { return Shared(name); }

void SynthClips::Prepare() {
    for (const Recipe& r : kRecipes) Shared(r.name)->data();
}

std::shared_ptr<AudioClip> SynthClips::Synthesize(std::string_view name) {
    for (const Recipe& r : kRecipes)
        if (r.name == name) return std::make_shared<AudioClip>(std::string(r.name), r.make(), kSampleRate, 1);
    return nullptr;
}

}  // namespace torvan
