#pragma once
#include <memory>
#include <string_view>

namespace torvan {

class AudioClip;

/// The game's sounds, made from maths rather than shipped as recordings. Every clip
/// is mono at kSampleRate, peaks below full scale, and comes out the same, sample for sample, on
/// every run.
class SynthClips {
public:
    static constexpr int kSampleRate = 44100;

    /// "EngineLoop": a running engine, 1 s, seamless when looped. At pitch 1 it sounds like
    /// kEngineLoopRpm; play it at rpm / kEngineLoopRpm.
    static constexpr float kEngineLoopSeconds = 1.0f;
    static constexpr float kEngineLoopRpm = 1500;
    /// "Click": a UI button, 0.05 s.
    static constexpr float kClickSeconds = 0.05f;
    /// "Pour": fuel or water running into a tank, 2 s, seamless when looped.
    static constexpr float kPourSeconds = 2.0f;
    /// "Shot": a gunshot, a noise burst dying away over 0.8 s.
    static constexpr float kShotSeconds = 0.8f;
    /// "Thud": something heavy landing or a body hit, 0.35 s.
    static constexpr float kThudSeconds = 0.35f;
    /// "Bite": an animal's bite, 0.25 s.
    static constexpr float kBiteSeconds = 0.25f;
    /// "Swish": a blade cutting the air, 0.3 s.
    static constexpr float kSwishSeconds = 0.3f;
    /// "Puff": a dart blown out of a tube, 0.2 s.
    static constexpr float kPuffSeconds = 0.2f;
    /// "BowDraw": a bowstring creaking back, 0.5 s.
    static constexpr float kBowDrawSeconds = 0.5f;
    /// "BowRelease": a bowstring let go, a twang dying over 0.45 s.
    static constexpr float kBowReleaseSeconds = 0.45f;
    /// "Reload": a magazine out and in, two metal clacks over 0.7 s.
    static constexpr float kReloadSeconds = 0.7f;

    /// The shared clips. Their samples are made the first time they are read (Prepare makes them
    /// all up front, for a sound device that must not wait on them).
    static std::shared_ptr<AudioClip> EngineLoop();
    static std::shared_ptr<AudioClip> Click();
    static std::shared_ptr<AudioClip> Pour();
    static std::shared_ptr<AudioClip> Shot();
    static std::shared_ptr<AudioClip> Thud();
    static std::shared_ptr<AudioClip> Bite();
    /// The shared clip with that name ("EngineLoop", "Click", …), or null.
    static std::shared_ptr<AudioClip> Get(std::string_view name);
    /// Makes every clip's samples now, so none is synthesised in the middle of play (about 0.1 s
    /// of work).
    static void Prepare();

    /// A freshly made clip, not the shared one: for checking the synthesis itself.
    static std::shared_ptr<AudioClip> Synthesize(std::string_view name);
};

}  // namespace torvan
