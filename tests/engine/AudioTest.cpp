/*
 * Plays clips through AudioSource with no sound device and compares two views of the same sound:
 * what the source reports, and the voice the null backend holds for it. The source tests build an
 * Engine, let a speaker object wake in it, and move time on with Simulate or Frame. Changes of
 * volume, mute and pause are read from the voice after a further step. The two clip tests need no
 * engine and check a clip's length and how its samples are made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace torvan;

namespace {

// The reference cast throws when the current system runs another backend, so a wrong setup fails
// loudly.
const NullAudioBackend& Backend() {
    return dynamic_cast<const NullAudioBackend&>(AudioSystem::Get().backend());
}

// Matches by the clip pointer, not its name, and gives null when no voice plays it. The result
// points into the backend's voices, so the tests look it up again after each step.
const AudioVoice* VoiceOf(const std::shared_ptr<AudioClip>& clip) {
    for (const AudioVoice& v : Backend().voices())
        if (v.clip == clip) return &v;
    return nullptr;
}

// A source as a scene builder wires it: the clip is set before the object wakes.
AudioSource* MakeSource(Engine& engine, std::shared_ptr<AudioClip> clip, bool loop, bool playOnAwake = true) {
    AudioSource* source = nullptr;
    // The callback fills a local captured by reference, so it has to run before CreateScene
    // returns.
    engine.CreateScene("Sound", [&](Scene&) {
        source = GameObject::Create("Speaker")->AddComponent<AudioSource>();
        source->clip = std::move(clip);
        source->loop = loop;
        source->playOnAwake = playOnAwake;
    });
    return source;
}

TEST(AudioSourceTest, PlaysToTheClipsEndUnlessLooping) {
    struct Case {
        bool loop;
        bool playingAfter;
        float timeAfter;
    };
    for (const Case c : {Case{false, false, 0}, Case{true, true, 0.3f}}) {
        SCOPED_TRACE(c.loop ? "looping" : "once");
        Engine engine;
        auto clip = std::make_shared<AudioClip>("engine-start", 1.0f);
        AudioSource* s = MakeSource(engine, clip, c.loop);
        EXPECT_TRUE(s->isPlaying()) << "playOnAwake starts it as the object wakes";
        engine.Simulate(0.9);
        EXPECT_TRUE(s->isPlaying());
        EXPECT_NEAR(s->time(), 0.9f, 1e-4f) << "time follows the engine clock";
        ASSERT_NE(VoiceOf(clip), nullptr);
        EXPECT_NEAR(VoiceOf(clip)->time, 0.9f, 1e-4f);
        // 0.9 + 0.4 = 1.3 s on a 1 s clip: played once it has ended and its time is back at 0,
        // looping it has wrapped to 0.3.
        engine.Simulate(0.4);
        EXPECT_EQ(s->isPlaying(), c.playingAfter);
        EXPECT_NEAR(s->time(), c.timeAfter, 1e-4f);
        EXPECT_EQ(VoiceOf(clip) != nullptr, c.playingAfter) << "an ended voice leaves the backend's set";
    }
}

TEST(AudioSourceTest, ListenerPauseHoldsEverySourceButTheOnesThatIgnoreIt) {
    Engine engine;
    auto music = std::make_shared<AudioClip>("music", 30.0f);
    auto menu = std::make_shared<AudioClip>("menu-click", 30.0f);
    AudioSource* game = MakeSource(engine, music, false);
    AudioSource* ui = MakeSource(engine, menu, false);
    ui->ignoreListenerPause = true;
    // Both sources get one second before the pause, so 5 more give 1 for the held one and 1 + 5 =
    // 6 for the other.
    engine.Simulate(1);

    AudioListener::SetPause(true);
    EXPECT_TRUE(AudioListener::pause());
    engine.time().timeScale = 0;  // the game's pause menu stops the clock too
    engine.Simulate(5);
    EXPECT_NEAR(game->time(), 1.0f, 1e-4f) << "frozen";
    EXPECT_TRUE(game->isPlaying()) << "held, not stopped";
    ASSERT_NE(VoiceOf(music), nullptr);
    EXPECT_TRUE(VoiceOf(music)->paused);
    EXPECT_NEAR(ui->time(), 6.0f, 1e-3f) << "runs on unscaled time, through the pause";
    EXPECT_FALSE(VoiceOf(menu)->paused);

    AudioListener::SetPause(false);
    // timeScale is still 0 here, so going from 1.0 to 2.0 shows that the listener's pause held the
    // source, not the stopped clock.
    engine.Simulate(1);
    EXPECT_NEAR(game->time(), 2.0f, 1e-4f) << "resumes where it was";
}

TEST(AudioSourceTest, PauseResumeStopAndOneShots) {
    Engine engine;
    auto clip = std::make_shared<AudioClip>("spin", 10.0f);
    auto ding = std::make_shared<AudioClip>("congrats", 0.5f);
    AudioSource* s = MakeSource(engine, clip, false, false);
    EXPECT_FALSE(s->isPlaying()) << "playOnAwake off";
    s->Play();
    engine.Simulate(1);
    s->Pause();
    EXPECT_FALSE(s->isPlaying());
    engine.Simulate(1);
    EXPECT_NEAR(s->time(), 1.0f, 1e-4f);
    ASSERT_NE(VoiceOf(clip), nullptr) << "a paused voice is held by the backend, not ended";
    EXPECT_TRUE(VoiceOf(clip)->paused);
    // Play depends on the state it finds: from paused it goes on at 1.0, while the call two lines
    // further down finds the source sounding and goes back to 0.
    s->Play();
    EXPECT_NEAR(s->time(), 1.0f, 1e-4f) << "Play on a paused source resumes it";
    engine.Simulate(1);
    s->Play();
    EXPECT_FLOAT_EQ(s->time(), 0.0f) << "Play on a sounding source starts over";

    s->PlayOneShot(ding, 0.5f);
    engine.Frame();
    const AudioVoice* oneShot = VoiceOf(ding);
    ASSERT_NE(oneShot, nullptr);
    EXPECT_FLOAT_EQ(oneShot->volume, 0.5f);
    EXPECT_NE(oneShot->id, VoiceOf(clip)->id);
    EXPECT_EQ(s->clip, clip) << "a one-shot leaves the clip alone";
    // 0.6 s outlasts the 0.5 s one-shot but is far from the end of the 10 s clip.
    engine.Simulate(0.6);
    EXPECT_EQ(VoiceOf(ding), nullptr) << "the one-shot ended on its own length";
    EXPECT_TRUE(s->isPlaying());

    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_FLOAT_EQ(s->time(), 0.0f);
    s->SetEnabled(false);
    LogCapture log;
    s->Play();
    EXPECT_TRUE(log.Contains("can not play a disabled audio source"));
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioSourceTest, VolumesMultiplyAndBelongToTheCurrentEngine) {
    Engine engine;
    auto clip = std::make_shared<AudioClip>("click", 2.0f);
    AudioSource* s = MakeSource(engine, clip, true);
    s->SetVolume(0.5f);
    AudioListener::SetVolume(0.4f);
    engine.Frame();
    // 0.5 from the source times 0.4 from the listener.
    EXPECT_FLOAT_EQ(VoiceOf(clip)->volume, 0.2f);
    s->mute = true;
    engine.Frame();
    EXPECT_FLOAT_EQ(VoiceOf(clip)->volume, 0.0f) << "muted, but still playing";
    AudioListener::SetVolume(3);
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    {
        Engine other;
        EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
        // Differs on purpose from the outer engine's settings, so reading 1 and unpaused after the
        // block proves that they went with the inner engine.
        AudioListener::SetVolume(0);
        AudioListener::SetPause(true);
    }
    EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
    EXPECT_FALSE(AudioListener::pause());
}

TEST(AudioSourceTest, ADestroyedSourceUnregistersAndFallsSilent) {
    Engine engine;
    auto clip = std::make_shared<AudioClip>("bite", 5.0f);
    AudioSource* s = MakeSource(engine, clip, true);
    // Never plays, so the count of 2 shows that a source is listed for being enabled, not for
    // sounding.
    AudioSource* spare = MakeSource(engine, clip, false, false);
    engine.Frame();
    ASSERT_EQ(AudioSystem::Get().sources().size(), 2u);
    spare->SetEnabled(false);
    ASSERT_EQ(AudioSystem::Get().sources(), std::vector<AudioSource*>{s})
        << "a disabled source leaves the list";
    ASSERT_NE(VoiceOf(clip), nullptr);
    Destroy(s->gameObject());
    engine.Frame();
    EXPECT_TRUE(AudioSystem::Get().sources().empty());
    engine.Frame();
    EXPECT_EQ(VoiceOf(clip), nullptr);
}

TEST(AudioClipTest, LengthFollowsTheSamples) {
    const AudioClip stereo("beep", std::vector<float>(44100, 0.0f), 22050, 2);
    EXPECT_FLOAT_EQ(stereo.length(), 1.0f) << "44100 samples over two channels at 22050 Hz";
    EXPECT_EQ(stereo.samples(), 22050);
    EXPECT_TRUE(stereo.hasData());
    const AudioClip known("horn", 2.5f);
    // 110250 samples over 2.5 s: a clip given by length alone counts at 44100 per second.
    EXPECT_EQ(known.samples(), 110250);
    EXPECT_FALSE(known.hasData());
}

TEST(AudioClipTest, SamplesMadeOnDemandAreMadeOnceOnFirstRead) {
    struct Case {
        const char* what;
        int made;  // samples the recipe gives for 1000 frames of stereo
    };
    for (const Case c : {Case{"the right length", 2000}, Case{"too short", 1500}, Case{"too long", 2600}}) {
        SCOPED_TRACE(c.what);
        std::atomic<int> runs{0};
        // The counter is atomic because a reader thread runs the recipe. Length and sample count
        // come from the declared 1000 frames at 8000 Hz, so asking for them must not run it.
        const AudioClip clip("hum", 1000, 8000, 2, [&runs, &c] {
            ++runs;
            return std::vector<float>(static_cast<std::size_t>(c.made), 0.5f);
        });
        EXPECT_EQ(clip.samples(), 1000);
        EXPECT_FLOAT_EQ(clip.length(), 0.125f);
        EXPECT_TRUE(clip.hasData()) << "a mixer may play it";
        EXPECT_FALSE(clip.samplesMade());
        EXPECT_EQ(runs, 0) << "nothing read the samples yet";

        // A sound device's thread and the game's may both be first.
        std::vector<std::thread> readers;
        std::atomic<std::size_t> sizes{0};
        for (int i = 0; i < 4; ++i) readers.emplace_back([&] { sizes += clip.data().size(); });
        for (auto& t : readers) t.join();
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(clip.samplesMade());
        EXPECT_EQ(sizes, 4u * 2000u) << "cut or padded to the length it was made with";
        // Index 1499 is the last value the shortest recipe makes, so it holds 0.5 in all three
        // cases; the last of the 2000 is padding in the short one.
        EXPECT_FLOAT_EQ(clip.data()[1499], 0.5f);
        EXPECT_FLOAT_EQ(clip.data().back(), c.made >= 2000 ? 0.5f : 0.0f) << "padding is silence";
        EXPECT_EQ(clip.samples(), 1000);
    }
}

}  // namespace
