/*
 * Checks WAV loading and the playback rules of audio sources against a backend that records calls
 * instead of making sound. Tests write generated WAV files or create clips in memory, play them
 * through an AudioSource, step time with Frame, and then read the mixer's voices and the
 * recorder's list. A default frame lasts 0.02 s, and the expected times and frame counts rest on
 * that step.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "support/EngineTest.h"
#include "support/InteractionHelpers.h"

using namespace engine;
using kvtest::MakeWav;
using kvtest::WriteFile;

namespace {

class AudioTest : public kvtest::EngineTest {
protected:
    // Points the engine at an assets folder inside the test's data directory, the same folder that
    // Resource builds its paths under, so files written by a test can be found by resource path.
    engine::EngineSettings MakeSettings() override {
        auto s = kvtest::EngineTest::MakeSettings();
        s.assetsDir = dataDir() / "assets";
        return s;
    }
    std::filesystem::path Resource(const std::string& path) {
        return dataDir() / "assets" / "Resources" / path;
    }
    RecordingAudioBackend& recorder() { return *AudioMixer::Recorder(); }

    /// A 0.1 s clip (800 samples at 8 kHz) owned by the test.
    AudioClip* MakeClip(const std::string& name, int samples = 800) {
        // The vector holds pointers, so a clip handed out earlier keeps its address when the
        // vector grows.
        _clips.push_back(AudioClip::Create(name, samples, 1, 8000));
        return _clips.back().get();
    }
    std::vector<std::unique_ptr<AudioClip>> _clips;

    // The base fixture is torn down first and the clips are freed after it, so a source or voice
    // that still points at a clip does not outlive it.
    void TearDown() override {
        kvtest::EngineTest::TearDown();
        _clips.clear();
    }
};

TEST_F(AudioTest, WavFilesOfEverySampleFormatLoad) {
    struct Case {
        int frames, channels, rate, bits;
    };
    // Covers 8, 16 and 32 bits, mono and stereo, and a file of just three frames. Length is frames
    // over rate, so 441 frames at 44100 Hz must give 0.01 s whatever the channel count.
    const Case cases[] = {{8000, 1, 8000, 16}, {441, 2, 44100, 8}, {100, 1, 22050, 32}, {3, 2, 8000, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, " + std::to_string(c.channels) + " channels");
        auto file = dataDir() / "clip.wav";
        WriteFile(file, MakeWav(c.frames, c.channels, c.rate, c.bits));
        std::string error;
        auto clip = AudioClip::LoadWav(file, &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name(), "clip");
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(c.frames) / static_cast<float>(c.rate));
        // The tolerance leaves room for 8-bit samples, whose step of 1/128 is about 0.008.
        EXPECT_NEAR(clip->data()[0], -0.5f, 0.01f);
        EXPECT_NEAR(clip->data()[1], -0.49f, 0.01f);
    }
}

TEST_F(AudioTest, MalformedWavFilesAreRejectedWithAReason) {
    auto good = MakeWav(10);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each change works on a fresh copy of the good file, so a case differs from a valid WAV in
    // one respect.
    auto with = [&](auto change) {
        auto b = good;
        change(b);
        return b;
    };
    // The offsets follow the common 44-byte WAV header: the format chunk's id at 12, the format
    // tag at 20, the channel count at 22 and the data chunk's id at 36. Renaming an id to "junk"
    // leaves the chunk's size intact, so the reader can step over it and then has to notice that
    // the chunk it needs is absent. Cutting five bytes leaves the data chunk promising more than
    // the file holds.
    const Case cases[] = {
        {"empty", {}, "not a RIFF/WAVE file"},
        {"not RIFF", with([](auto& b) { b[0] = 'X'; }), "not a RIFF/WAVE file"},
        {"truncated data", with([](auto& b) { b.resize(b.size() - 5); }),
         "chunk runs past the end of the file"},
        {"no data chunk", with([](auto& b) { std::memcpy(b.data() + 36, "junk", 4); }), "no data chunk"},
        {"no format chunk", with([](auto& b) { std::memcpy(b.data() + 12, "junk", 4); }), "no format chunk"},
        {"compressed", with([](auto& b) { b[20] = 2; }), "unsupported sample format (tag 2, 16 bits)"},
        {"no channels", with([](auto& b) { b[22] = 0; }), "inconsistent format chunk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dataDir() / "bad.wav";
        WriteFile(file, c.bytes);
        std::string error;
        EXPECT_FALSE(AudioClip::LoadWav(file, &error));
        EXPECT_EQ(error, c.reason);
    }
    std::string error;
    EXPECT_FALSE(AudioClip::LoadWav(dataDir() / "none.wav", &error));
    EXPECT_EQ(error, "file not found");
}

TEST_F(AudioTest, ClipsLoadByResourcePathAndBadOnesAreReportedAndSkipped) {
    WriteFile(Resource("Sounds/Effects/Jump.wav"), MakeWav(80));
    WriteFile(Resource("Sounds/Effects/Coin.wav"), MakeWav(160));
    // Starts like a WAV but ends after four bytes, so loading the folder has to report it and
    // carry on with the rest.
    WriteFile(Resource("Sounds/Effects/Broken.wav"), {'R', 'I', 'F', 'F'});
    WriteFile(Resource("Sounds/Effects/readme.txt"), {'x'});
    WriteFile(Resource("Sounds/Effects/Sub/Deep.wav"), MakeWav(80));

    AudioClip* jump = AudioClip::Load("Sounds/Effects/Jump");
    ASSERT_TRUE(jump);
    EXPECT_EQ(jump->name(), "Jump");
    EXPECT_EQ(AudioClip::Load("Sounds/Effects/Jump"), jump);  // loaded once

    std::vector<std::string> names;
    for (AudioClip* clip : AudioClip::LoadAll("Sounds/Effects")) names.push_back(clip->name());
    // Sorting by name alone would give Coin, Deep, Jump. Sorting by path puts Sub/Deep after Jump.
    EXPECT_EQ(names, (std::vector<std::string>{"Coin", "Jump", "Deep"})) << "subfolders included, by path";
    EXPECT_EQ(logs().Count(LogLevel::Error, "Sounds/Effects/Broken.wav"), 1);

    EXPECT_EQ(AudioClip::Load("Sounds/Effects/Missing"), nullptr);
    // The message for a missing clip names the full file path, not just the resource path.
    EXPECT_EQ(logs().Count(LogLevel::Error, Resource("Sounds/Effects/Missing.wav").string()), 1);
    EXPECT_TRUE(AudioClip::LoadAll("Sounds/Nothing").empty());
}

TEST_F(AudioTest, OneShotsOverlapAndStopEndsThemAll) {
    AudioClip* hit = MakeClip("hit");
    auto* source = GameObject::Create("src")->AddComponent<AudioSource>();
    source->volume = 0.5f;
    source->pitch = 1.2f;
    // Five frames of 0.02 s put the first shot at 0.1 s, and one more frame puts the second at
    // 0.12 s. The clip is still sounding then, so the two overlap.
    Frames(5);
    source->PlayOneShot(hit, 0.8f);
    Frame();
    source->PlayOneShot(hit);
    EXPECT_EQ(AudioMixer::Current().voices().size(), 2u);
    EXPECT_TRUE(source->isPlaying());
    ASSERT_EQ(recorder().played().size(), 2u);
    const AudioPlayRecord& first = recorder().played()[0];
    EXPECT_EQ(first.clip, "hit");
    EXPECT_EQ(first.source, "src");
    EXPECT_NEAR(first.time, 0.1, 1e-6);
    // The source's volume times the shot's own scale: 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(first.volume, 0.4f);
    EXPECT_FLOAT_EQ(first.pitch, 1.2f);
    EXPECT_TRUE(first.oneShot);
    EXPECT_NEAR(recorder().played()[1].time, 0.12, 1e-6);

    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(AudioMixer::Current().voices().empty());
    // One stop is recorded for each voice, not one for the source.
    EXPECT_EQ(recorder().stoppedCount(), 2);
}

TEST_F(AudioTest, ClipsEndAfterTheirLengthUnlessLooping) {
    AudioClip* clip = MakeClip("tone");  // 0.1 s
    auto* source = GameObject::Create("src")->AddComponent<AudioSource>();
    source->clip = clip;
    source->Play();
    // Four frames reach 0.08 s of the 0.1 s clip. Two more would reach 0.12 s, past its end.
    Frames(4);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 0.08f, 1e-5f);
    Frames(2);
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    // 0.4 s is four times the clip's length, so without looping the voice would have ended long
    // before.
    Frames(20);
    EXPECT_TRUE(source->isPlaying());
    source->Play();  // restarts: one voice, from the start
    EXPECT_EQ(AudioMixer::Current().voices().size(), 1u);
    EXPECT_EQ(source->time(), 0.0f);
}

TEST_F(AudioTest, PauseHoldsEveryVoiceAndPlaybackIgnoresTimeScale) {
    AudioClip* clip = MakeClip("tone");
    auto* source = GameObject::Create("src")->AddComponent<AudioSource>();
    source->clip = clip;
    source->Play();
    source->PlayOneShot(clip);
    Frame();
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // The pause lasts 0.4 s, longer than the clip. Both voices survive it only if their positions
    // stand still meanwhile.
    Frames(20);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(AudioMixer::Current().voices().size(), 2u);
    Time::SetTimeScale(0.0f);
    // One frame was played before the pause, so 0.08 s is left. Six frames add 0.12 s of real
    // time, which ends both voices although the game time scale is zero.
    Frames(6);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, DisabledSourcesDoNotPlayAndDeactivationStops) {
    AudioClip* clip = MakeClip("tone");
    GameObject* go = GameObject::Create("src");
    auto* source = go->AddComponent<AudioSource>();
    source->clip = clip;
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(clip);
    EXPECT_TRUE(recorder().played().empty());
    // Play and PlayOneShot each warn once and start nothing.
    EXPECT_EQ(logs().Count(LogLevel::Warning, "disabled audio source"), 2);

    // Turned off before enabling, so that the voice comes from the explicit Play below and not
    // from the enable itself.
    source->playOnAwake = false;
    source->SetEnabled(true);
    source->loop = true;
    source->Play();
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    source->playOnAwake = true;
    go->SetActive(true);  // plays its clip when enabled
    EXPECT_TRUE(source->isPlaying());
    Object::DestroyImmediate(go);
    EXPECT_TRUE(AudioMixer::Current().voices().empty());
}

TEST_F(AudioTest, DistanceAttenuationFollowsTheRolloffMode) {
    GameObject* listener = GameObject::Create("ears");
    listener->AddComponent<AudioListener>();
    auto* source = GameObject::Create("src")->AddComponent<AudioSource>();
    source->minDistance = 2;
    source->maxDistance = 10;
    struct Case {
        AudioRolloffMode mode;
        float blend, distance, factor;
    };
    // With distances 2 and 10, logarithmic rolloff gives 2 / distance: 1 inside the minimum, 0.5
    // at 4, and 2 / 10 = 0.2 for 40, which is held at the maximum. Linear gives 1 - (6 - 2) / 8 =
    // 0.5 at 6. The blend mixes that factor with 1, so a custom 0.5 at half blend becomes 0.75,
    // and blend 0 ignores distance.
    const Case cases[] = {
        {AudioRolloffMode::Logarithmic, 1, 1, 1.0f},  {AudioRolloffMode::Logarithmic, 1, 4, 0.5f},
        {AudioRolloffMode::Logarithmic, 1, 40, 0.2f}, {AudioRolloffMode::Linear, 1, 6, 0.5f},
        {AudioRolloffMode::Linear, 1, 20, 0.0f},      {AudioRolloffMode::Custom, 1, 2.5f, 0.75f},
        {AudioRolloffMode::Custom, 1, 50, 0.0f},      {AudioRolloffMode::Custom, 0.5f, 5, 0.75f},
        {AudioRolloffMode::Linear, 0, 20, 1.0f},
    };
    // The curve is read at distance / maxDistance, so 2.5 of 10 gives 0.25 and a factor of 0.75.
    source->SetCustomCurve(AnimationCurve::Linear(0, 1, 1, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " at " + std::to_string(c.distance));
        source->rolloffMode = c.mode;
        source->spatialBlend = c.blend;
        // The listener stays at the origin, so z alone is the distance.
        source->transform()->SetPosition({0, 0, c.distance});
        EXPECT_NEAR(source->Attenuation(listener->transform()->position()), c.factor, 1e-4f);
    }
}

TEST_F(AudioTest, VoicesFollowTheirSourceAndMute) {
    GameObject* listener = GameObject::Create("ears");
    listener->AddComponent<AudioListener>();
    // Ten seconds long, so the voice cannot end while its gain is being checked.
    AudioClip* clip = MakeClip("long", 80000);
    auto* source = GameObject::Create("src")->AddComponent<AudioSource>();
    source->spatialBlend = 1;
    source->rolloffMode = AudioRolloffMode::Linear;
    source->minDistance = 0;
    source->maxDistance = 10;
    source->clip = clip;
    source->Play();
    EXPECT_FLOAT_EQ(recorder().played()[0].gain, 1.0f);
    source->transform()->SetPosition({5, 0, 0});
    // The gain of a running voice is brought up to date by the frame. Half of the 0 to 10 range
    // then gives 0.5.
    Frame();
    EXPECT_NEAR(AudioMixer::Current().voices()[0].gain, 0.5f, 1e-5f);
    source->mute = true;
    Frame();
    // Muting silences the voice but keeps it in the mixer's list.
    EXPECT_EQ(AudioMixer::Current().voices()[0].gain, 0.0f);
}

}  // namespace
