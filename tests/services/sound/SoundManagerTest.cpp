/*
 * Checks which effects and music the sound manager plays, on which source, and when it refuses. An
 * effect entry is known by sound name plus key: it has its own source and its own throttle, and
 * lives under the manager or, for a 3D call, under the given parent. The tests read the mixer's
 * recorder for what really started, the hierarchy for the pooled elements and the log for reported
 * errors. Throttling runs in scaled time, so they step frames between calls that are both meant to
 * play.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/data/KVDataManager.h"
#include "services/sound/SoundElement.h"
#include "services/sound/SoundManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

// A text literal in the `loop` position of the full form must not compile into a looping call.
template <class... Args>
concept CanPlay = requires(SoundManager& s, Args... args) {
    s.PlayEffect(args...);
};
static_assert(CanPlay<const char*, float, float, Transform*, float, bool, const char*>);
// A pointer converts to bool without a cast, so a key put one place too early would quietly become
// `loop = true` and the entry would lose its key.
static_assert(!CanPlay<const char*, float, float, Transform*, float, const char*>);
// The short form takes the key as its fourth argument, and a literal there must go on compiling.
static_assert(CanPlay<const char*, float, float, const char*>);

class SoundManagerTest : public kvtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        StartHub();
        Frame();
    }
    SoundManager& sound() { return *hub()->soundManager(); }
    int Played(std::string_view clip) { return AudioMixer::Recorder()->CountPlayed(clip); }
    /// The effect elements under the manager, named after their sound.
    int Elements(std::string_view soundName) {
        int n = 0;
        // Searches the manager's children only, inactive ones included. An element placed under
        // another object by a 3D call is not counted.
        for (SoundElement* e : sound().GetComponentsInChildren<SoundElement>(true))
            if (e->gameObject()->name() == "AudioSourceEffects-" + std::string(soundName)) ++n;
        return n;
    }
};

TEST_F(SoundManagerTest, EntriesAreThrottledInScaledTime) {
    struct Call {
        float after;  // seconds since the previous call
        const char* key;
        bool plays;
    };
    // The call at 0.01 s is refused and does not restart the wait: the one at 0.03 s plays,
    // measured from the last start. "a" and "b" then play at the same moment because each key has
    // its own wait, and the second "a" has to wait until 0.03 s have passed.
    const Call calls[] = {
        {0.00f, "", true},  {0.01f, "", false}, {0.02f, "", true},  // 0.03 s after the first
        {0.00f, "a", true}, {0.00f, "b", true}, {0.00f, "a", false}, {0.03f, "a", true},
    };
    int expected = 0;
    for (const Call& c : calls) {
        // A zero gap runs no frame, so those calls share one and the same time.
        if (c.after > 0) Frame(c.after);
        AudioSource* source = sound().PlayEffect("SelectMove", 1.0f, 1.1f, c.key);
        EXPECT_EQ(source != nullptr, c.plays) << "key '" << c.key << "' at " << Time::time();
        if (c.plays) ++expected;
        EXPECT_EQ(Played("SelectMove"), expected);
    }
    EXPECT_EQ(Elements("SelectMove"), 3) << "one pooled element per entry key, named without the key";
}

TEST_F(SoundManagerTest, TimeScaleZeroHoldsAThrottledEntry) {
    ASSERT_NE(sound().PlayEffect("hit", 0.4f), nullptr);
    Time::SetTimeScale(0.0f);
    // Frames still run, but with the scale at zero they add no scaled time, so the wait does not
    // shorten however many there are.
    Frames(20);
    EXPECT_EQ(sound().PlayEffect("hit", 0.4f), nullptr) << "scaled time stands still";
    Time::SetTimeScale(1.0f);
    // 0.03 s of scaled time is enough for the entry to play again.
    Frame(0.03f);
    EXPECT_NE(sound().PlayEffect("hit", 0.4f), nullptr);
    EXPECT_EQ(Played("hit"), 2);
}

TEST_F(SoundManagerTest, PlaysWithTheCallsVolumeAndPitch) {
    AudioSource* source = sound().PlayEffect("woodtap", 0.6f, 1.2f, "", 0.03f);
    ASSERT_NE(source, nullptr);
    // The newest record holds what the mixer was given for this start, apart from what the source
    // shows later.
    const AudioPlayRecord& played = AudioMixer::Recorder()->played().back();
    EXPECT_EQ(played.clip, "woodtap");
    EXPECT_FLOAT_EQ(played.volume, 0.6f);
    EXPECT_FLOAT_EQ(played.pitch, 1.2f);
    EXPECT_TRUE(played.oneShot);
    EXPECT_FLOAT_EQ(source->spatialBlend, 0.0f);

    Frame(0.05f);
    EXPECT_EQ(sound().PlayEffect("woodtap"), source) << "the entry's source is reused";
    // The reused source does not keep the 1.2 of the earlier call: a call without a pitch plays at
    // 1.
    EXPECT_FLOAT_EQ(AudioMixer::Recorder()->played().back().pitch, 1.0f);
}

TEST_F(SoundManagerTest, MissingClipIsReportedAndSkipped) {
    EXPECT_EQ(sound().PlayEffect("NoSuchSound"), nullptr);
    EXPECT_EQ(logs().Count(LogLevel::Error, "[SOUNDMANAGER] EFFECT NOT FOUND NoSuchSound"), 1);
    // The clip is looked for before anything is built, so a wrong name leaves no empty element
    // behind.
    EXPECT_EQ(Elements("NoSuchSound"), 0);
    EXPECT_TRUE(AudioMixer::Recorder()->played().empty());
}

TEST_F(SoundManagerTest, EffectsNeedBothSwitches) {
    struct SwitchCase {
        bool configuration;
        int saved;  // the stored setting; only 1 reads as on
        bool plays;
    };
    // Just the pair of true and 1 plays. A saved 2 counts as off, so the setting is compared with
    // 1 and not merely tested for non-zero.
    const SwitchCase cases[] = {
        {true, 1, true}, {false, 1, false}, {true, 0, false}, {true, 2, false}, {false, 0, false}};
    for (const SwitchCase& c : cases) {
        hub()->kvConfig->SoundEffect = c.configuration;
        PlayerPrefs::SetInt("SOUNDEFFECT1", c.saved);
        // Recorder and log are emptied for each case, so the counts below belong to this case
        // alone.
        AudioMixer::Recorder()->Clear();
        logs().Clear();
        EXPECT_EQ(sound().PlayEffect("Explosion") != nullptr, c.plays) << c.configuration << " " << c.saved;
        EXPECT_EQ(Played("Explosion"), c.plays ? 1 : 0);
        EXPECT_EQ(logs().entries().size(), 0u) << "switched off is silent";
        // Lets the throttle run out, so that a refusal in the next case can only come from the
        // switches.
        Frame(0.05f);
    }
}

TEST_F(SoundManagerTest, SpatialEffectFollowsItsParentAndGoesWithIt) {
    GameObject* obstacle = GameObject::Create("Obstacle");
    // The object's instance id as key gives each object an entry of its own for the same sound.
    const std::string key = std::to_string(obstacle->GetInstanceID());
    AudioSource* source =
        sound().PlayEffect("Wallslide", 1.0f, 0.9f, obstacle->transform(), 75.0f, false, key);
    ASSERT_NE(source, nullptr);
    // Being a child at local zero is what makes the sound follow: the source moves with the
    // obstacle and needs no update.
    EXPECT_EQ(source->transform()->parent(), obstacle->transform());
    EXPECT_EQ(source->transform()->localPosition(), glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(source->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(source->maxDistance, 75.0f);
    EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Custom);

    Frame(0.05f);
    // The key finds the existing entry, and this form passes no parent, so the source stays where
    // it is with its spatial blend of 1.
    EXPECT_EQ(sound().PlayEffect("Wallslide", 1.0f, 1.0f, key), source) << "a later 2D call keeps it in 3D";
    EXPECT_FLOAT_EQ(source->spatialBlend, 1.0f);

    Object::Destroy(obstacle);
    // The frame lets the destruction take effect; the source goes too, as a child of the obstacle.
    Frame();
    // The same key now has no living source, so the manager builds a new one under itself, in 2D
    // since no parent is given.
    AudioSource* fresh = sound().PlayEffect("Wallslide", 1.0f, 1.0f, key);
    ASSERT_NE(fresh, nullptr) << "the entry went with its parent; a new element plays at once";
    EXPECT_EQ(fresh->transform()->parent(), sound().transform());
    EXPECT_FLOAT_EQ(fresh->spatialBlend, 0.0f);
    EXPECT_EQ(Elements("Wallslide"), 1);
}

TEST_F(SoundManagerTest, LoopingEffectRestartsPausesAndStops) {
    // A bool as fourth argument selects the looping form; a string there would be a key.
    AudioSource* fire = sound().PlayEffect("Fire", 1.0f, 1.0f, true);
    ASSERT_NE(fire, nullptr);
    EXPECT_TRUE(fire->loop);
    // Moves the playhead off zero, so that the restart can be seen, and gets past the throttle:
    // three frames of 0.02 s make 0.06 s.
    Frames(3, 0.02f);
    EXPECT_GT(fire->time(), 0.0f);
    EXPECT_EQ(sound().PlayEffect("Fire", 1.0f, 1.0f, true), fire);
    EXPECT_FLOAT_EQ(fire->time(), 0.0f) << "played again, the loop restarts";

    sound().PauseEffect("Fire");
    EXPECT_FALSE(fire->isPlaying());
    sound().UnPauseEffect("Fire");
    EXPECT_TRUE(fire->isPlaying());
    sound().StopEffect("Fire");
    EXPECT_FALSE(fire->isPlaying());

    AudioSource* hit = sound().PlayEffect("hit");
    // Only a looping entry can be paused: for a one-shot the call logs an error and the clip plays
    // on.
    sound().PauseEffect("hit");
    EXPECT_EQ(logs().Count(LogLevel::Error, "[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING hit"), 1);
    EXPECT_TRUE(hit->isPlaying());

    sound().PauseEffect("NeverPlayed");
    EXPECT_EQ(logs().Count(LogLevel::Error, "NeverPlayed"), 0) << "no entry: nothing";
    // Stopping is stricter than pausing: with no entry, `StopEffect` logs an error where
    // `PauseEffect` stays silent.
    sound().StopEffect("NeverPlayed");
    EXPECT_EQ(logs().Count(LogLevel::Error, "[SOUNDMANAGER] EFFECT NOT FOUND NeverPlayed"), 1);
}

TEST_F(SoundManagerTest, KeyedCallReachesOnlyTheKeyedEntry) {
    // The most used form with a key given as a literal: not the looping form.
    AudioSource* keyed = sound().PlayEffect("Horse", 1.0f, 1.0f, "rider");
    ASSERT_NE(keyed, nullptr);
    EXPECT_FALSE(keyed->loop);
    // Cleared so that the error counted below can only come from the lookup.
    logs().Clear();
    EXPECT_EQ(sound().GetEffectAudioSource("Horse"), nullptr) << "the bare name finds only the empty key";
    EXPECT_EQ(logs().Count(LogLevel::Error, "[SOUNDMANAGER] EFFECT NOT FOUND Horse"), 1);
}

TEST_F(SoundManagerTest, IdleSourcesOfCallersOwnKeysAreReleased) {
    // One sound object after another, each with its own key: without the release every one would leave
    // a source behind for the rest of the run.
    GameObject* obstacle = GameObject::Create("Obstacle");
    // Keys "101" and "102" and, further down, the bare name put three elements under the manager.
    // "103" goes under the obstacle, and "104" later makes it four.
    ASSERT_NE(sound().PlayEffect("SelectMove", 1.0f, 1.0f, "101"), nullptr);
    ASSERT_NE(sound().PlayEffect("SelectMove", 1.0f, 1.0f, "102"), nullptr);
    ASSERT_NE(sound().PlayEffect("SelectMove", 1.0f, 1.0f, obstacle->transform(), 75.0f, false, "103"),
              nullptr);
    ASSERT_NE(sound().PlayEffect("SelectMove"), nullptr);
    EXPECT_EQ(Elements("SelectMove"), 3) << "the 3D one is under its object";
    ASSERT_NE(sound().PlayEffect("SelectMove", 1.0f, 1.0f, "104"), nullptr);
    Frame();
    EXPECT_EQ(Elements("SelectMove"), 4) << "nothing is released while it plays";

    Seconds(5.0f);  // every clip is over
    const int played = Played("SelectMove");
    // The release happens as part of a play call, not by time alone: this call finds the idle
    // keyed sources and drops them. The frame after it lets the removal take effect before the
    // elements are counted.
    ASSERT_NE(sound().PlayEffect("SelectMove"), nullptr);
    Frame();
    EXPECT_EQ(Elements("SelectMove"), 1) << "the bare name's source stays, the keyed 2D ones go";
    EXPECT_EQ(obstacle->GetComponentsInChildren<SoundElement>().size(), 1u)
        << "a 3D source goes with its object";
    EXPECT_NE(sound().GetEffectAudioSource("SelectMove"), nullptr);
    ASSERT_NE(sound().PlayEffect("SelectMove", 1.0f, 1.0f, "101"), nullptr) << "the key plays again";
    // Two starts since the count was taken: the bare name and "101", whose released entry is
    // simply built again.
    EXPECT_EQ(Played("SelectMove"), played + 2);
}

TEST_F(SoundManagerTest, MusicNeedsBothSwitches) {
    hub()->kvConfig->SoundMusic = false;
    sound().PlayMusic("Theme");
    // Neither call may get round the configuration: with the switch off not even a source is
    // created.
    sound().CheckStartStopMusic();
    EXPECT_EQ(sound().GetMusicAudiosource(), nullptr);

    hub()->kvConfig->SoundMusic = true;
    sound().PlayMusic("Theme");
    AudioSource* music = sound().GetMusicAudiosource();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->gameObject()->name(), "AudioSourceMusics");
    EXPECT_TRUE(music->loop);
    // `PlayMusic` was given no volume, so 0.5 is the manager's own level for music.
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_TRUE(music->isPlaying());

    sound().PlayMusic("NoSuchMusic");
    EXPECT_EQ(logs().Count(LogLevel::Error, "[SOUNDMANAGER] MUSIC NOT FOUND NoSuchMusic"), 1);
    // A missing track is reported before the current one is touched, so a wrong name does not
    // silence the music.
    EXPECT_TRUE(music->isPlaying()) << "the track goes on";

    sound().PauseMusic();
    hub()->dataManager()->SetSoundMusic(false);
    sound().UnPauseMusic();
    EXPECT_FALSE(music->isPlaying()) << "resumes only while music is allowed";
    hub()->dataManager()->SetSoundMusic(true);
    // Resumes the paused track once configuration and saved setting both allow music again.
    sound().CheckStartStopMusic();
    EXPECT_TRUE(music->isPlaying());
    sound().StopMusic();
    EXPECT_FALSE(music->isPlaying());
}

}  // namespace
