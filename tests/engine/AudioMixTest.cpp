/*
 * Checks sound from the mixer's arithmetic up to a real output device. The first tests submit
 * voices to an AudioMixer and read back the samples; clips with known contents, a ramp or a
 * constant, turn a sample into a clip position or a gain. The scene tests put the same mixer
 * behind the AudioSystem, where a frame hands the voices over and the test then pulls samples.
 * Further tests examine the synthesised clips themselves and the pitch and volume of a driven
 * car's engine note. The last one plays through SDL into a file and reads it back.
 */
#include <gtest/gtest.h>
// Adding physics components needs Bullet's types complete.
#include <SDL.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/SynthClips.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/sdl/SdlAudioBackend.h"
#include "engine/vehicle/EngineSound.h"
#include "engine/vehicle/VehicleController.h"
#include "engine/vehicle/VehicleSetup.h"

using namespace torvan;

namespace {

// Rate of the mixers here and of the clips made by Ramp and Constant, so at pitch 1 one output
// frame uses exactly one clip frame.
constexpr int kRate = 48000;

// A clip whose sample i is i / frames: what the mixer plays tells where in the clip it is.
std::shared_ptr<AudioClip> Ramp(int frames) {
    // The values run from 0 up to (frames - 1) / frames and never reach 1. When looped, the clip
    // drops from there straight back to 0.
    std::vector<float> s(frames);
    for (int i = 0; i < frames; ++i) s[i] = static_cast<float>(i) / frames;
    return std::make_shared<AudioClip>("Ramp", std::move(s), kRate, 1);
}

// With every sample equal, the position in the clip doesn't matter and the output shows the gain
// alone.
std::shared_ptr<AudioClip> Constant(float value, int frames) {
    return std::make_shared<AudioClip>("Constant", std::vector<float>(frames, value), kRate, 1);
}

// The id is what ties a voice to its earlier self: submitting the same id again continues that
// voice instead of starting another. Voices loop unless told otherwise, and fields not set here
// keep the defaults of AudioVoice.
AudioVoice Voice(uint64_t id, std::shared_ptr<AudioClip> clip, float pitch = 1, bool loop = true) {
    AudioVoice v;
    v.id = id;
    v.clip = std::move(clip);
    v.pitch = pitch;
    v.loop = loop;
    return v;
}

// The output is interleaved stereo, two floats per frame. Each call moves the mixer on by that
// many frames, so even a call whose result is dropped advances the voices.
std::vector<float> Mix(AudioMixer& mixer, int frames) {
    std::vector<float> out(2 * static_cast<std::size_t>(frames));
    mixer.Mix(out.data(), frames);
    return out;
}

// Left samples are at the even indices, with the right one of the same frame just after.
float Left(const std::vector<float>& out, int frame) { return out[2 * static_cast<std::size_t>(frame)]; }

// ---------------------------------------------------------------------------------------------
// The mixer, driven directly

struct PitchCase {
    float pitch;
    int frames;  ///< mixed before checking
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case, so it
// has to be in the same namespace as the struct.
void PrintTo(const PitchCase& c, std::ostream* os) {
    *os << "pitch " << c.pitch << " over " << c.frames << " frames";
}

class MixerPitchTest : public ::testing::TestWithParam<PitchCase> {};

// The clip is 1000 frames long and the runs are longer, so the position has wrapped by the end. At
// pitch 1.5, 4321 frames cover 6481.5 clip frames, which leaves 481.5 after six loops.
TEST_P(MixerPitchTest, ALoopingClipAdvancesAtItsPitchAndWraps) {
    const auto [pitch, frames] = GetParam();
    constexpr int kLength = 1000;
    AudioMixer mixer(kRate);
    mixer.Submit({Voice(1, Ramp(kLength), pitch)}, {});
    const std::vector<float> out = Mix(mixer, frames);

    for (int k : {0, 1, 7, 333, frames - 1}) {
        // For example, output frame 333 at pitch 1.5 is at clip frame 499.5 and should read
        // 0.4995.
        const double at = std::fmod(k * static_cast<double>(pitch), kLength);
        // Linear interpolation is exact on a ramp, except across the wrap back to 0.
        if (at > kLength - 1) continue;
        EXPECT_NEAR(Left(out, k), at / kLength, 1e-4) << "output frame " << k;
        EXPECT_FLOAT_EQ(Left(out, k), out[2 * k + 1]) << "a mono clip plays on both sides";
    }
    // The position is in seconds of the clip, hence the division by the rate. It names the frame
    // to be played next, so it counts all the mixed frames and not one fewer.
    EXPECT_NEAR(mixer.VoicePosition(1), std::fmod(frames * static_cast<double>(pitch), kLength) / kRate,
                1e-9);
}

INSTANTIATE_TEST_SUITE_P(Pitches, MixerPitchTest,
                         ::testing::Values(PitchCase{1, 2500}, PitchCase{2, 2500}, PitchCase{0.5f, 2500},
                                           PitchCase{1.5f, 4321}));

TEST(MixerTest, PitchTwoCoversTwiceTheClipInTheSameTime) {
    AudioMixer mixer(kRate);
    const auto clip = Ramp(48000);
    // Both voices share one clip, each with its own position. After 9000 frames they are at 0.1875
    // s and 0.375 s; the clip lasts a second, so neither has wrapped and the two can be compared
    // directly.
    mixer.Submit({Voice(1, clip, 1), Voice(2, clip, 2)}, {});
    Mix(mixer, 9000);
    EXPECT_NEAR(mixer.VoicePosition(2), 2 * mixer.VoicePosition(1), 1e-9);
    EXPECT_NEAR(mixer.VoicePosition(1), 9000.0 / kRate, 1e-9);
}

TEST(MixerTest, AOneShotPlaysToItsEndThenFallsSilent) {
    AudioMixer mixer(kRate);
    // The last argument turns looping off. Frames 0 and 299 are the first and last of the clip,
    // both at full level; the loop below then asks for exact silence from 301 on.
    mixer.Submit({Voice(1, Constant(0.5f, 300), 1, false)}, {});
    const std::vector<float> out = Mix(mixer, 600);
    EXPECT_FLOAT_EQ(Left(out, 0), 0.5f);
    EXPECT_FLOAT_EQ(Left(out, 299), 0.5f);
    for (int k = 301; k < 600; ++k) ASSERT_EQ(Left(out, k), 0.0f) << k;
}

TEST(MixerTest, AClipAtAnotherRateIsResampled) {
    // A 24 kHz clip on a 48 kHz output: two output frames per clip frame at pitch 1.
    std::vector<float> s(1000);
    // The same ramp as above, written out here because Ramp makes clips at the output rate only.
    for (int i = 0; i < 1000; ++i) s[i] = i / 1000.0f;
    AudioMixer mixer(kRate);
    mixer.Submit({Voice(1, std::make_shared<AudioClip>("Half", std::move(s), 24000, 1))}, {});
    const std::vector<float> out = Mix(mixer, 400);
    // Output frame 200 falls on clip frame 100. Frame 201 falls halfway between 100 and 101 and
    // must be interpolated to 0.1005.
    EXPECT_NEAR(Left(out, 200), 100 / 1000.0f, 1e-5);
    EXPECT_NEAR(Left(out, 201), 100.5f / 1000.0f, 1e-5);
}

TEST(MixerTest, PauseHoldsThePlaceAndResumesFromIt) {
    AudioMixer mixer(kRate);
    const auto clip = Ramp(48000);
    AudioVoice v = Voice(1, clip);
    mixer.Submit({v}, {});
    Mix(mixer, 1000);

    // A submitted time far from the mixer's own place moves the voice, so the mixer's place is
    // handed back in. What follows then tests pausing only.
    v.paused = true;
    v.time = static_cast<float>(mixer.VoicePosition(1));
    mixer.Submit({v}, {});
    Mix(mixer, 512);  // fades out over the ramp, then holds
    const double held = mixer.VoicePosition(1);
    // The voice still plays while it fades, so it may end up to rampFrames past the 1000 frames
    // mixed before the pause; one more frame is allowed as margin.
    EXPECT_LE(held, (1000.0 + mixer.rampFrames + 1) / kRate) << "stops within the fade";
    for (int i = 0; i < 4; ++i) {
        const std::vector<float> out = Mix(mixer, 512);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0; }))
            << "silent while paused";
    }
    // Compared for equality, because the four silent blocks must not move the position at all.
    EXPECT_DOUBLE_EQ(mixer.VoicePosition(1), held);
    EXPECT_EQ(mixer.voiceCount(), 1) << "a paused voice is kept";

    v.paused = false;
    mixer.Submit({v}, {});
    Mix(mixer, 800);
    // Counted from where the fade stopped, not from where the pause was asked for, so nothing is
    // skipped or played twice. 800 frames add 1/60 s.
    EXPECT_NEAR(mixer.VoicePosition(1), held + 800.0 / kRate, 1e-9);
}

TEST(MixerTest, AVoiceLeftOutFadesWithoutAClickAndIsDropped) {
    AudioMixer mixer(kRate);
    mixer.Submit({Voice(1, Constant(0.8f, 4800))}, {});
    Mix(mixer, 256);
    // An empty list means that no voice is wanted any more, which the mixer has to notice by the
    // missing id.
    mixer.Submit({}, {});
    const std::vector<float> out = Mix(mixer, 512);
    EXPECT_GT(Left(out, 0), 0.7f) << "not cut off at once";
    // The clip is constant, so any step between frames is a step of the gain. Fading from full
    // gain over rampFrames moves at most 1 / rampFrames per frame, and less here as the level is
    // 0.8.
    for (int k = 1; k < 512; ++k)
        ASSERT_LE(std::fabs(Left(out, k) - Left(out, k - 1)), 1.0f / mixer.rampFrames + 1e-6f) << k;
    EXPECT_EQ(Left(out, 511), 0.0f);
    // The voice is removed once its fade has ended, unlike a paused one, which is still submitted
    // and so keeps its entry.
    EXPECT_EQ(mixer.voiceCount(), 0);
}

TEST(MixerTest, ANewVoiceStartsAtItsBeginningAndASeekMovesIt) {
    AudioMixer mixer(kRate);
    AudioVoice v = Voice(1, Ramp(48000));
    // The game clock has already moved a fresh voice on by the frame it started in.
    v.time = 0.02f;
    mixer.Submit({v}, {});
    // Had the submitted 0.02 s been used, the ramp would read 0.02 here and the first 960 frames
    // would be lost.
    EXPECT_EQ(Left(Mix(mixer, 4), 0), 0.0f) << "the attack is not skipped";

    v.time = 0.75f;  // SetTime on a playing source
    mixer.Submit({v}, {});
    // One frame is mixed after the seek, so the position is one frame past 0.75 s.
    Mix(mixer, 1);
    EXPECT_NEAR(mixer.VoicePosition(1), 0.75 + 1.0 / kRate, 1e-6);

    v.time = 0.8f;  // the two clocks a few frames apart: no jump
    mixer.Submit({v}, {});
    // The submitted time is about 0.05 s ahead and the mixer keeps its own place. Following every
    // such difference would make a playing voice skip. Nothing is mixed in between, so the
    // expected position is the same as above.
    EXPECT_NEAR(mixer.VoicePosition(1), 0.75 + 1.0 / kRate, 1e-6);
}

TEST(MixerTest, APositionedVoiceIsPannedAndFadesWithDistance) {
    AudioMixer mixer(kRate);
    AudioVoice right = Voice(1, Constant(1, 4800));
    right.spatialBlend = 1;
    right.position = Vector3(4, 0, 0);  // to the right of a listener at the origin facing +z
    AudioVoice flat = Voice(2, Constant(1, 4800));
    flat.position = Vector3(-100, 0, 0);  // 2D: the position means nothing
    // The clip is a constant 1, so the samples are the left and right gains themselves: index 0 is
    // left, 1 is right.
    mixer.Submit({right}, {});
    const std::vector<float> a = Mix(mixer, 8);
    EXPECT_FLOAT_EQ(a[1], 0.25f) << "a quarter at four times the full-volume distance";
    EXPECT_FLOAT_EQ(a[0], 0.0f) << "hard right";

    // A second mixer, so that the two voices aren't summed. This voice never sets spatialBlend,
    // and it comes out at full level on both sides from 100 units away.
    AudioMixer plain(kRate);
    plain.Submit({flat}, {});
    const std::vector<float> b = Mix(plain, 8);
    EXPECT_FLOAT_EQ(b[0], 1.0f);
    EXPECT_FLOAT_EQ(b[1], 1.0f);
}

// ---------------------------------------------------------------------------------------------
// The mixer behind the engine's audio system

// Stands in for the SDL backend: the same mixer, with the test pulling the samples.
class MixingBackend final : public AudioBackend {
public:
    // Keeps references only, so the mixer and the vector must outlive the backend, which the
    // AudioSystem owns.
    MixingBackend(AudioMixer& mixer, std::vector<AudioVoice>& submitted)
        : mixer_(mixer), submitted_(submitted) {}
    // Keeps a copy of the latest list before passing it on, so that a test can look up which id
    // the engine gave to a clip.
    void Submit(const std::vector<AudioVoice>& voices, const AudioListenerState& listener) override {
        submitted_ = voices;
        mixer_.Submit(voices, listener);
    }

private:
    AudioMixer& mixer_;
    std::vector<AudioVoice>& submitted_;
};

class MixedSceneTest : public ::testing::Test {
protected:
    // The engine is declared last and so destroyed first, while the mixer and the vector used by
    // the backend still exist.
    AudioMixer mixer{kRate};
    std::vector<AudioVoice> submitted;
    Engine engine;

    // Runs after the engine member has been built, so this backend replaces whatever was in place
    // by then.
    void SetUp() override {
        AudioSystem::Get().SetBackend(std::make_unique<MixingBackend>(mixer, submitted));
    }

    // Clips are compared by pointer, not by content, so two voices can only be told apart when
    // each has its own clip object. Returns 0 when the clip isn't in the last submission.
    uint64_t VoiceIdOf(const std::shared_ptr<AudioClip>& clip) const {
        for (const AudioVoice& v : submitted)
            if (v.clip == clip) return v.id;
        return 0;
    }

    // The source is set up inside the scene callback, so clip and volume are in place before the
    // first frame. The pointer is filled in by that callback, which has to run before CreateScene
    // returns. Play isn't called here: the source starts by itself.
    AudioSource* Speaker(std::shared_ptr<AudioClip> clip, float volume) {
        AudioSource* s = nullptr;
        engine.CreateScene("Sound", [&](Scene&) {
            s = GameObject::Create("Speaker")->AddComponent<AudioSource>();
            s->clip = std::move(clip);
            s->loop = true;
            s->SetVolume(volume);
        });
        return s;
    }
};

struct GainCase {
    // The expected level is the product of the two volumes, 0.5 * 0.4 = 0.2 for example, and 0
    // when muted whatever the volumes are.
    float sourceVolume;
    float listenerVolume;
    bool mute;
    float heard;
};

void PrintTo(const GainCase& c, std::ostream* os) {
    *os << "source " << c.sourceVolume << " listener " << c.listenerVolume << (c.mute ? " muted" : "");
}

// Takes the parameter interface rather than TestWithParam, which would bring in a second copy of
// the Test base class.
class MixedGainTest : public MixedSceneTest, public ::testing::WithParamInterface<GainCase> {};

TEST_P(MixedGainTest, SourceAndListenerVolumesMultiply) {
    const GainCase c = GetParam();
    AudioSource* s = Speaker(Constant(1, 48000), c.sourceVolume);
    s->mute = c.mute;
    AudioListener::SetVolume(c.listenerVolume);
    // The volumes reach the mixer with the frame's submission, so they must be set before it and
    // the samples pulled after it.
    engine.Frame();
    const std::vector<float> out = Mix(mixer, 64);
    EXPECT_NEAR(Left(out, 63), c.heard, 1e-6);
    // Index 127 is the right sample of frame 63, the last one mixed.
    EXPECT_NEAR(out[127], c.heard, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Gains, MixedGainTest,
                         ::testing::Values(GainCase{1, 1, false, 1}, GainCase{0.5f, 1, false, 0.5f},
                                           GainCase{1, 0.3f, false, 0.3f}, GainCase{0.5f, 0.4f, false, 0.2f},
                                           GainCase{0.8f, 1, true, 0}));

TEST_F(MixedSceneTest, ListenerPauseHoldsEverySourceButThoseThatIgnoreIt) {
    // Two clips with equal contents but separate objects, because the voice ids are looked up by
    // clip pointer.
    const auto musicClip = Ramp(48000);
    const auto clickClip = Ramp(48000);
    Speaker(musicClip, 1);
    Speaker(clickClip, 1)->ignoreListenerPause = true;
    engine.Frame();
    Mix(mixer, 960);
    const uint64_t musicId = VoiceIdOf(musicClip);
    const uint64_t clickId = VoiceIdOf(clickClip);
    ASSERT_TRUE(musicId && clickId);

    AudioListener::SetPause(true);
    engine.Frame();
    // These 960 frames give the music time to fade out. Its held position is only read afterwards,
    // or the fade itself would look like movement.
    Mix(mixer, 960);
    const double musicHeld = mixer.VoicePosition(musicId);
    const double clickAt = mixer.VoicePosition(clickId);
    // 4800 frames are 0.1 s, which the click must advance while the music stays where it is.
    Mix(mixer, 4800);
    EXPECT_DOUBLE_EQ(mixer.VoicePosition(musicId), musicHeld);
    EXPECT_NEAR(mixer.VoicePosition(clickId), clickAt + 0.1, 1e-6) << "ignores the listener's pause";

    AudioListener::SetPause(false);
    engine.Frame();
    Mix(mixer, 480);
    EXPECT_NEAR(mixer.VoicePosition(musicId), musicHeld + 0.01, 1e-6) << "resumes where it was held";
}

// ---------------------------------------------------------------------------------------------
// Synthesised clips

struct ClipCase {
    const char* name;
    float seconds;
    bool loops;  ///< meant to be played looping: no seam where the end meets the start
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class SynthClipTest : public ::testing::TestWithParam<ClipCase> {};

// Synthesize builds a clip from its name, while Get hands out a shared one. The test holds both to
// the same samples, so a clip doesn't depend on which way it was made.
TEST_P(SynthClipTest, IsAudibleOfItsLengthWithinRangeAndTheSameEveryTime) {
    const ClipCase c = GetParam();
    const auto clip = SynthClips::Synthesize(c.name);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), c.name);
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), SynthClips::kSampleRate);
    EXPECT_EQ(clip->samples(), std::lround(c.seconds * SynthClips::kSampleRate));
    EXPECT_NEAR(clip->length(), c.seconds, 1e-4);

    const std::vector<float>& s = clip->data();
    // The root of the mean square measures loudness over the whole clip, which a single spike
    // can't raise much. The peak is checked separately: above 0.3 and below 1, where samples would
    // be cut off.
    double energy = 0;
    float peak = 0;
    for (float x : s) {
        energy += static_cast<double>(x) * x;
        peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(std::sqrt(energy / s.size()), 0.02) << "audible";
    EXPECT_LT(peak, 1.0f) << "never clips";
    EXPECT_GT(peak, 0.3f);

    // Compared sample by sample, so any noise in a sound has to come out the same on every run.
    EXPECT_EQ(SynthClips::Synthesize(c.name)->data(), s) << "deterministic";
    EXPECT_EQ(SynthClips::Get(c.name), SynthClips::Get(c.name)) << "one shared clip";
    EXPECT_EQ(SynthClips::Get(c.name)->data(), s);

    // A click where the sound starts, ends or wraps is a jump far bigger than its own steps.
    float largestStep = 0;
    for (std::size_t i = 1; i < s.size(); ++i)
        largestStep = std::max(largestStep, std::fabs(s[i] - s[i - 1]));
    // In a loop, the last sample is followed by the first, so that step may be no bigger than the
    // largest one inside the clip. A clip played once has silence on both sides and must begin and
    // end near 0 instead.
    if (c.loops) {
        EXPECT_LE(std::fabs(s.front() - s.back()), largestStep) << "seamless loop";
    } else {
        EXPECT_LT(std::fabs(s.front()), 0.01f);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, SynthClipTest,
                         ::testing::Values(ClipCase{"EngineLoop", SynthClips::kEngineLoopSeconds, true},
                                           ClipCase{"Click", SynthClips::kClickSeconds, false},
                                           ClipCase{"Pour", SynthClips::kPourSeconds, true},
                                           ClipCase{"Shot", SynthClips::kShotSeconds, false},
                                           ClipCase{"Thud", SynthClips::kThudSeconds, false},
                                           ClipCase{"Bite", SynthClips::kBiteSeconds, false},
                                           ClipCase{"Swish", SynthClips::kSwishSeconds, false},
                                           ClipCase{"Puff", SynthClips::kPuffSeconds, false},
                                           ClipCase{"BowDraw", SynthClips::kBowDrawSeconds, false},
                                           ClipCase{"BowRelease", SynthClips::kBowReleaseSeconds, false},
                                           ClipCase{"Reload", SynthClips::kReloadSeconds, false}),
                         [](const ::testing::TestParamInfo<ClipCase>& info) {
                             // Names the tests after the clips instead of by number. GoogleTest
                             // needs such names to be unique and made of letters, digits or
                             // underscores.
                             return std::string(info.param.name);
                         });

// Normalised correlation of the clip with itself shifted by `lag` samples.
double SelfSimilarity(const std::vector<float>& s, int lag) {
    // Multiplies the two overlapping parts and divides by their strengths: 1 means the same shape
    // at any loudness, about 0 means unrelated. The lag must be at least 0 and shorter than the
    // clip, and neither part may be silent, or this divides by zero.
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i + lag < s.size(); ++i) {
        ab += static_cast<double>(s[i]) * s[i + lag];
        aa += static_cast<double>(s[i]) * s[i];
        bb += static_cast<double>(s[i + lag]) * s[i + lag];
    }
    return ab / std::sqrt(aa * bb);
}

TEST(SynthClipTest, TheEngineLoopRepeatsOnceACrankTurnAtItsRatedRpm) {
    const std::vector<float>& s = SynthClips::EngineLoop()->data();
    // Samples in one turn: a minute's worth of samples divided by the turns per minute. At 3000
    // rpm, for instance, a turn takes 60 / 3000 = 0.02 s.
    const int turn = static_cast<int>(std::lround(SynthClips::kSampleRate * 60 / SynthClips::kEngineLoopRpm));
    EXPECT_GT(SelfSimilarity(s, turn), 0.9) << "one crank turn later the note is the same";
    // A high value at one turn proves little alone, as a steady hum would match itself at many
    // lags. The low values on either side tie the repeat to this rpm.
    for (double other : {0.9, 1.1})
        EXPECT_LT(SelfSimilarity(s, static_cast<int>(turn * other)), 0.3)
            << "nor at a tenth more or less rpm";
    EXPECT_EQ(SynthClips::Get("NoSuchClip"), nullptr);
}

// ---------------------------------------------------------------------------------------------
// The engine note of a car

class EngineSoundTest : public ::testing::Test {
protected:
    Engine engine;
    // These stay null until Build has run, so a test calls it first.
    ScriptedInputSource* input = nullptr;
    VehicleController* car = nullptr;
    EngineSound* sound = nullptr;

    // The input source is created before the scene. The ground is 2 thick and centred at -1, so
    // its top is at 0 and the car starts just above it. It extends to z 3000 and the car starts at
    // -2000, which leaves 5000 of road ahead along +z.
    void Build(bool running) {
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        engine.CreateScene("Road", [&](Scene& scene) {
            auto* ground = scene.CreateGameObject("Ground")->AddComponent<BoxCollider>();
            ground->size = Vector3(400, 2, 6000);
            ground->center = Vector3(0, -1, 0);
            GameObject* body = scene.CreateGameObject("Car");
            body->transform()->SetPosition(Vector3(0, 0.05f, -2000));
            car = VehicleSetup{}.Apply(*body);
            car->engineRunningAtStart = running;
            car->canControl = true;
            sound = body->AddComponent<EngineSound>();
        });
    }

    // Returns null when the engine note isn't among the submitted voices, which the tests take as
    // silence. The cast is to a reference, so it throws if the current backend isn't the
    // NullAudioBackend.
    const AudioVoice* EngineVoice() const {
        for (const AudioVoice& v :
             dynamic_cast<const NullAudioBackend&>(AudioSystem::Get().backend()).voices())
            if (v.clip == SynthClips::EngineLoop()) return &v;
        return nullptr;
    }
};

TEST_F(EngineSoundTest, PitchFollowsTheRpmAndVolumeTheThrottle) {
    Build(true);
    engine.Simulate(1);
    ASSERT_TRUE(EngineVoice());
    EXPECT_TRUE(EngineVoice()->loop);
    // The pitch is the ratio of the car's rpm to the rpm the loop was made for, so it is 1 when
    // the two are equal.
    EXPECT_NEAR(EngineVoice()->pitch, car->engineRPM() / SynthClips::kEngineLoopRpm, 1e-5);
    EXPECT_NEAR(EngineVoice()->volume, sound->idleVolume, 1e-5) << "idling";
    const float idlePitch = EngineVoice()->pitch;

    input->SetDriving(1, 0, 0, false);
    float highest = 0;
    // The pitch is compared on every frame, so it has to follow the rpm throughout the drive and
    // not just at the end. The highest value is kept because the rpm may have dropped again by the
    // last frame.
    for (int i = 0; i < 150; ++i) {
        engine.Frame();
        ASSERT_TRUE(EngineVoice());
        EXPECT_NEAR(EngineVoice()->pitch, car->engineRPM() / SynthClips::kEngineLoopRpm, 1e-5)
            << "frame " << i;
        highest = std::max(highest, EngineVoice()->pitch);
    }
    EXPECT_GT(highest, 1.5f * idlePitch) << "revs up";
    EXPECT_NEAR(EngineVoice()->volume, sound->fullThrottleVolume, 1e-5);

    car->ToggleEngine();  // stop
    engine.Frame();
    EXPECT_EQ(EngineVoice(), nullptr) << "silent with the engine off";
}

TEST_F(EngineSoundTest, WithoutASoundDeviceTheNoteIsNeverSynthesised) {
    // The shared clips live as long as the process, so the drive runs in a fresh one, where no
    // earlier test has played the note.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process and reports through its exit code. Playing is tested
    // first, which also covers a null voice, so code 3 is only reached with the note playing. The
    // clip has to know its length without having made its samples for code 0 to be possible.
    EXPECT_EXIT(
        {
            Build(true);
            input->SetDriving(1, 0, 0, false);
            engine.Simulate(2);
            const AudioVoice* voice = EngineVoice();
            const bool playing = voice && voice->clip->length() == SynthClips::kEngineLoopSeconds;
            std::exit(!playing ? 2 : voice->clip->samplesMade() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "exit 2: no engine note playing; 3: its samples were made with nothing to play them";
}

TEST_F(EngineSoundTest, SilentUntilStartedThenTheStarterChurns) {
    Build(false);
    engine.Simulate(0.5);
    EXPECT_EQ(EngineVoice(), nullptr);
    // Toggling a stopped engine starts the starter first. While it churns, the pitch comes from
    // the fixed cranking rpm and not from the engine's own.
    car->ToggleEngine();
    engine.Frame();
    ASSERT_TRUE(car->engineStarting());
    ASSERT_TRUE(EngineVoice());
    EXPECT_NEAR(EngineVoice()->pitch, sound->crankingRpm / SynthClips::kEngineLoopRpm, 1e-5);
    // Half a second beyond the start delay, so the starter has certainly finished and the pitch
    // follows the engine's rpm.
    engine.Simulate(car->engineStartDelay + 0.5);
    ASSERT_FALSE(car->engineStarting());
    ASSERT_TRUE(EngineVoice());
    EXPECT_NEAR(EngineVoice()->pitch, car->engineRPM() / SynthClips::kEngineLoopRpm, 1e-5);
}

// ---------------------------------------------------------------------------------------------
// The SDL backend on a real (file-writing) SDL audio device

TEST(SdlAudioBackendTest, TheEnginesVoicesReachTheDevice) {
    // SDL's "disk" driver is a real output device that writes what it plays to a file, at the
    // pace a sound card would take it.
    // One file per process: test runs of two build trees may share the temporary folder.
    const std::string path = ::testing::TempDir() + "/torvan_sdl_audio." + std::to_string(getpid()) + ".raw";
    // A file left from an earlier run would satisfy the size check below before anything had been
    // played.
    std::filesystem::remove(path);
    // The driver is chosen when SDL's audio is opened, so both variables must be set before
    // InstallSdlAudio.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    {
        // The engine lives in this inner block and is gone before the file is read back.
        Engine engine;
        InstallSdlAudio(engine);
        ASSERT_NE(dynamic_cast<SdlAudioBackend*>(&AudioSystem::Get().backend()), nullptr);
        EXPECT_TRUE(SynthClips::EngineLoop()->samplesMade()) << "made before the device first asks";
        engine.CreateScene("Sound", [](Scene&) {
            auto* s = GameObject::Create("Car")->AddComponent<AudioSource>();
            s->clip = SynthClips::EngineLoop();
            s->loop = true;
        });
        // Keep handing the voice over until the device has taken a quarter of a second of it
        // (a loaded machine may take its time: up to 20 s).
        for (int i = 0; i < 2000; ++i) {
            engine.Frame();
            SDL_Delay(10);
            // The file may not exist yet, and with an error code file_size doesn't throw. It then
            // returns the largest possible value, which would pass the size test, so the error has
            // to be checked as well.
            std::error_code ec;
            if (std::filesystem::file_size(path, ec) > 48000 * 2 * sizeof(float) / 2 && !ec) break;
        }
    }
    // Restores the environment, so that audio opened later in this process doesn't go to the file.
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream file(path, std::ios::binary);
    std::vector<float> samples;
    float s = 0;
    while (file.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    // The wait above ends beyond 192000 bytes, which is 48000 floats of 4 bytes each. Fewer
    // samples here mean that it ran out of time.
    ASSERT_GT(samples.size(), 48000u);
    double energy = 0;
    for (float x : samples) energy += static_cast<double>(x) * x;
    // The length alone would also be reached by writing silence, so the level shows that the voice
    // itself got through.
    EXPECT_GT(std::sqrt(energy / samples.size()), 0.05) << "the engine note is in the device's output";
}

}  // namespace
