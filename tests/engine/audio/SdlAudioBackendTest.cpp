/*
 * Checks the samples that the SDL backend produces, frame by frame, without opening a device. Each
 * test starts a source, lets Frame pass the mixer's state to the backend, then calls Mix and
 * compares the buffer with the clip's own data. Frame must come before Mix, because changes to
 * volume and pause are made on the source and have to travel through the mixer first.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/core/GameObject.h"
#include "support/EngineTest.h"
#include "support/InteractionHelpers.h"

using namespace engine;

namespace {

// Clip and backend share this rate, so at pitch 1 one output frame is exactly one clip frame and
// samples can be compared without resampling.
constexpr int kRate = 8000;
constexpr int kClipFrames = 800;

// The device side of the mixer, without a device: what `Mix` writes is what the sound card would get.
class SdlAudioBackendTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const auto file = dataDir() / "tone.wav";
        kvtest::WriteFile(file, kvtest::MakeWav(kClipFrames, 1, kRate));
        clip = AudioClip::LoadWav(file);
        ASSERT_TRUE(clip);
        auto detached = SdlAudioBackend::Detached(kRate);
        // The mixer takes ownership on the next line, so this raw pointer is good until another
        // backend is installed.
        backend = detached.get();
        AudioMixer::Current().SetBackend(std::move(detached));
        source = GameObject::Create("src")->AddComponent<AudioSource>();
        source->clip = clip.get();
        source->volume = 0.5f;
    }
    std::vector<float> Mix(int frames) {
        // Filled with 9, a value the tests never expect, so a sample that Mix leaves unwritten
        // shows up, even where silence is expected.
        std::vector<float> out(static_cast<size_t>(frames) * SdlAudioBackend::CHANNELS, 9.0f);
        backend->Mix(out.data(), frames);
        return out;
    }
    // The clip is mono, so a frame number is also an index. The remainder wraps it for loops.
    float Sample(int frame) const { return clip->data()[static_cast<size_t>(frame % kClipFrames)]; }

    std::unique_ptr<AudioClip> clip;
    SdlAudioBackend* backend = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(SdlAudioBackendTest, PlaysTheClipAtTheVoiceGainOnBothChannelsThenFallsSilent) {
    source->Play();
    Frame();
    const std::vector<float> out = Mix(kClipFrames + 100);
    for (int i : {0, 1, 57, kClipFrames - 1}) {
        // Channels are interleaved: frame i is at 2i and 2i + 1.
        EXPECT_FLOAT_EQ(out[static_cast<size_t>(i) * 2], Sample(i) * 0.5f) << i;
        EXPECT_FLOAT_EQ(out[static_cast<size_t>(i) * 2 + 1], Sample(i) * 0.5f) << i;
    }
    EXPECT_EQ(out[static_cast<size_t>(kClipFrames + 10) * 2], 0.0f);  // a one-off clip does not repeat
}

TEST_F(SdlAudioBackendTest, LoopsPitchPauseAndStopFollowTheMixer) {
    source->loop = true;
    source->pitch = 2.0f;
    source->Play();
    Frame();
    std::vector<float> out = Mix(kClipFrames);
    EXPECT_FLOAT_EQ(out[10 * 2], Sample(20) * 0.5f);                          // twice as fast
    // Output frame 405 at double speed is clip frame 810, which wraps to 10.
    EXPECT_FLOAT_EQ(out[static_cast<size_t>(kClipFrames / 2 + 5) * 2], Sample(10) * 0.5f);  // looped

    source->Pause();
    Frame();
    out = Mix(64);
    for (float s : out) EXPECT_EQ(s, 0.0f);

    source->UnPause();
    source->volume = 1.0f;
    Frame();
    out = Mix(1);
    // 800 output frames at pitch 2 are two whole loops, so the position is back at 0. The 64
    // silent frames must not have moved it.
    EXPECT_FLOAT_EQ(out[0], Sample(0));  // resumes where it paused, at the new volume

    source->Stop();
    EXPECT_EQ(backend->voiceCount(), 0);
}

// The music started before the window installed its backend still reaches the sound card.
TEST_F(SdlAudioBackendTest, AVoiceAlreadyPlayingJoinsAtItsPosition) {
    AudioMixer::Current().SetBackend(std::make_unique<RecordingAudioBackend>());
    source->loop = true;
    source->Play();
    Frames(3, 0.005f);
    auto late = SdlAudioBackend::Detached(kRate);
    backend = late.get();
    AudioMixer::Current().SetBackend(std::move(late));
    // Installing a backend does not hand it the running voices. The next frame does.
    EXPECT_EQ(backend->voiceCount(), 0);
    Frame(0.005f);
    ASSERT_EQ(backend->voiceCount(), 1);
    const double position = AudioMixer::Current().voices().at(0).position;
    ASSERT_GT(position, 0.0);
    const std::vector<float> out = Mix(1);
    // The mixer's position is in seconds, so it is multiplied by the rate: 0.02 s would be clip
    // frame 160.
    EXPECT_FLOAT_EQ(out[0], Sample(static_cast<int>(position * kRate)) * 0.5f);
}

}  // namespace
