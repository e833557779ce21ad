/*
 * Checks how an installation gets its A/B sample: names are trimmed and prefixed with the version,
 * a random value picks one, and the choice is saved and then reused. Tests write the configuration
 * before StartHub and then compare what the manager reports with what the data manager has saved.
 * The two may differ, through a forced sample or a value saved later in the run.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/abtesting/ABTestingManager.h"
#include "services/data/KVDataManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

class ABTestingManagerTest : public kvtest::ServicesTest {
protected:
    // Both accessors go through the hub, so StartHub must have run before either is used.
    ABTestingManager& ab() { return *hub()->abTestingManager(); }
    KVDataManager& data() { return *hub()->dataManager(); }
    void Configure(unsigned int version, std::vector<std::string> samples, std::string forced = "") {
        config().ABVersion = version;
        config().ABSamples = std::move(samples);
        config().ABForcedSample = std::move(forced);
    }
    /// The value the engine's generator gives next after seeding it with `seed`, leaving it re-seeded.
    static float ScriptRandom(uint32_t seed) {
        Random::InitState(seed);
        const float r = Random::value();
        // Seeding again rewinds the generator, so the code under test draws the very value
        // returned here.
        Random::InitState(seed);
        return r;
    }
};

TEST_F(ABTestingManagerTest, TheFirstThresholdBelowTheRandomValueWins) {
    const std::vector<std::string> samples{"3-control", "3-a", "3-b"};
    const float third = 1.0f / 3.0f;
    struct DrawCase {
        float r;
        const char* chosen;
    };
    // Each sample owns a band one third wide: 0.33 is still in the first, 0.34 is past 1/3 and
    // gives "3-a", 0.67 is past 2/3 and gives "3-b". A value of 1.0 lies beyond the last band and
    // picks nothing.
    const DrawCase cases[] = {
        {0.0f, "3-control"}, {0.33f, "3-control"}, {0.34f, "3-a"}, {0.66f, "3-a"},
        {0.67f, "3-b"},      {0.999f, "3-b"},      {1.0f, ""},
    };
    for (const DrawCase& c : cases)
        EXPECT_EQ(ABTestingManager::PickSample(samples, third, c.r), c.chosen) << c.r;
    EXPECT_EQ(ABTestingManager::PickSample({}, 1.0f, 0.0f), "");
}

TEST_F(ABTestingManagerTest, SamplesAreTheControlThenTheTrimmedNames) {
    Configure(3, {" a ", "b\t"});
    StartHub();
    EXPECT_EQ(ab().GetABSamples(), (std::vector<std::string>{"3-control", "3-a", "3-b"}));
    // The control counts as a sample, so two configured names give three equal shares.
    EXPECT_FLOAT_EQ(ab().GetABPercent(), 1.0f / 3.0f);
    EXPECT_EQ(ab().ConvertSample("  c ", true), "c");
    EXPECT_EQ(ab().ConvertSample("  c ", false), "3-c");
}

TEST_F(ABTestingManagerTest, TheDrawnSampleIsSavedOnceForTheInstallation) {
    Configure(3, {"a", "b"});
    StartHub();
    // A sample already saved would make GenerateSample keep it, so it is removed to force a draw.
    data().DeletePlayerSample();
    const float r = ScriptRandom(77);
    const std::string expected = ABTestingManager::PickSample(ab().GetABSamples(), ab().GetABPercent(), r);
    ab().GenerateSample();
    EXPECT_EQ(data().GetPlayerSample(), expected);

    data().SetPlayerSample("3-b");
    ab().GenerateSample();
    EXPECT_EQ(data().GetPlayerSample(), "3-b") << "a saved sample is never drawn again";
    ab().SetSample(std::nullopt);
    EXPECT_FALSE(ab().IsSample());
}

TEST_F(ABTestingManagerTest, NoConfiguredSamplesSavesTheEmptySample) {
    Configure(1, {});
    // The hub silences debug logs in release builds, and the log line is counted below.
    UseTestBuild();
    StartHub();
    Frame();
    // An empty sample still counts as saved, which is what stops a later draw.
    EXPECT_TRUE(data().HasPlayerSample());
    EXPECT_EQ(data().GetPlayerSample(), "");
    EXPECT_EQ(ab().GetPlayerSample(), "");
    EXPECT_EQ(logs().Count("[AB Testing] : "), 1);

    // Samples added later do not reassign this installation.
    RestartEngine();
    Configure(1, {"a"});
    StartHub();
    EXPECT_EQ(ab().GetPlayerSample(), "");
}

TEST_F(ABTestingManagerTest, TheForcedSampleAppliesOnlyInDebugBuildsAndTheEditor) {
    struct BuildCase {
        bool debug;
        bool editor;
        const char* sample;
    };
    const BuildCase cases[] = {
        {true, false, "2-forced"}, {false, true, "2-forced"}, {false, false, "2-control"}};
    for (const BuildCase& c : cases) {
        RestartEngine();
        // The spaces are trimmed and the version put in front, giving "2-forced".
        Configure(2, {"a"}, " forced ");
        Platform::settings().isDebugBuild = c.debug;
        Platform::settings().isEditor = c.editor;
        StartHub();
        data().SetPlayerSample("2-control");
        EXPECT_EQ(ab().GetPlayerSample(), c.sample) << c.debug << c.editor;
        EXPECT_EQ(data().GetPlayerSample(), "2-control") << "the forced sample is never saved";
        EXPECT_EQ(ab().IsPlayerSample("forced"), std::string(c.sample) == "2-forced");
        // The letter "o" occurs in both "2-forced" and "2-control", so this holds in each case.
        EXPECT_TRUE(ab().IsPlayerSampleContains("o"));
        EXPECT_FALSE(ab().IsPlayerSampleContains("zz"));
    }
}

TEST_F(ABTestingManagerTest, TheSampleIsFixedForTheRun) {
    Configure(1, {"a"});
    // Saved by an earlier run: the settings screen's version line reads the sample when the hub starts.
    PlayerPrefs::SetString("KV_PLAYER_SAMPLE1", "1-a");
    StartHub();
    EXPECT_TRUE(ab().IsPlayerSample(" a "));
    // The saved value changes in mid-run, yet the manager keeps answering with the sample it read
    // earlier.
    data().SetPlayerSample("1-control");
    EXPECT_EQ(ab().GetPlayerSample(), "1-a");
    EXPECT_TRUE(ab().IsPlayerSample(" a "));
    EXPECT_FALSE(ab().IsPlayerSample("control"));
}

}  // namespace
