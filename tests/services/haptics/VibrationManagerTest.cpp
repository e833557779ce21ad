/*
 * Checks which haptic pulses VibrationManager lets through, by counting and inspecting those
 * recorded by Haptics. Each preset is throttled under a key made of its name and an optional
 * suffix, and a key that has just played is held for a delta measured in scaled game time. A
 * request passes only if the configuration and the saved switch are both on, and a refused one
 * doesn't hold its key. Time moves only through Frame(), so calls with no frame between them share
 * one moment.
 */
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/sdk/Haptics.h"
#include "engine/storage/PlayerPrefs.h"
#include "services/haptics/VibrationManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

class VibrationManagerTest : public kvtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        StartHub();
        Frame();
    }
    VibrationManager& haptics() { return *hub()->vibrationManager(); }
    int Pulses() { return static_cast<int>(Haptics::Get().pulses().size()); }
    // Needs at least one recorded pulse, because back() on an empty vector is undefined; callers
    // check the pulses first.
    HapticPreset LastPreset() { return Haptics::Get().pulses().back().preset; }
};

TEST_F(VibrationManagerTest, EveryPresetHasItsOwnThrottleKey) {
    using Play = std::function<void(VibrationManager&)>;
    struct PresetCase {
        Play play;
        HapticPreset preset;
    };
    const PresetCase presets[] = {
        {[](VibrationManager& v) { v.Selection(); }, HapticPreset::Selection},
        {[](VibrationManager& v) { v.Success(); }, HapticPreset::Success},
        {[](VibrationManager& v) { v.Warning(); }, HapticPreset::Warning},
        {[](VibrationManager& v) { v.Failure(); }, HapticPreset::Failure},
        {[](VibrationManager& v) { v.LightImpact(); }, HapticPreset::LightImpact},
        {[](VibrationManager& v) { v.MediumImpact(); }, HapticPreset::MediumImpact},
        {[](VibrationManager& v) { v.HeavyImpact(); }, HapticPreset::HeavyImpact},
        {[](VibrationManager& v) { v.RigidImpact(); }, HapticPreset::RigidImpact},
        {[](VibrationManager& v) { v.SoftImpact(); }, HapticPreset::SoftImpact},
    };
    // All in one frame: each preset plays once, a repeat of any is dropped.
    for (const PresetCase& p : presets) {
        // Counting from the current total keeps each preset's check independent of the pulses
        // before it. A preset that shared its key with an earlier one would be dropped here and
        // fail the first assertion.
        const int before = Pulses();
        p.play(haptics());
        ASSERT_EQ(Pulses(), before + 1);
        EXPECT_EQ(LastPreset(), p.preset);
        p.play(haptics());
        EXPECT_EQ(Pulses(), before + 1);
    }
    // Exactly 0.03 s is enough to free the keys: nine presets have played twice, which makes 18
    // pulses.
    Frame(0.03f);
    for (const PresetCase& p : presets) p.play(haptics());
    EXPECT_EQ(Pulses(), 18) << "0.03 s later every preset plays again";
}

TEST_F(VibrationManagerTest, KillsInOneFrameGiveOnePulsePerKey) {
    for (int i = 0; i < 5; ++i) haptics().SoftImpact(0.03f, "");
    EXPECT_EQ(Haptics::Get().Count(HapticPreset::SoftImpact), 1);
    // The suffix separates the keys: "a" and "b" play once each and the second "a" is dropped, so
    // the count goes from 1 to 3.
    haptics().SoftImpact(0.03f, "a");
    haptics().SoftImpact(0.03f, "b");
    haptics().SoftImpact(0.03f, "a");
    EXPECT_EQ(Haptics::Get().Count(HapticPreset::SoftImpact), 3);
    // After 0.02 s the call without arguments is still held, which shows that it shares the key of
    // the empty suffix. Another 0.01 s completes the 0.03 s, and the fourth pulse plays.
    Frame(0.02f);
    haptics().SoftImpact();
    EXPECT_EQ(Haptics::Get().Count(HapticPreset::SoftImpact), 3);
    Frame(0.01f);
    haptics().SoftImpact();
    EXPECT_EQ(Haptics::Get().Count(HapticPreset::SoftImpact), 4);
    // The key "long" plays once, the fifth pulse, and is held for 0.5 s, so the repeat after 0.3 s
    // is dropped.
    haptics().SoftImpact(0.5f, "long");
    Frame(0.3f);
    haptics().SoftImpact(0.5f, "long");
    EXPECT_EQ(Haptics::Get().Count(HapticPreset::SoftImpact), 5) << "a longer delta holds longer";
}

TEST_F(VibrationManagerTest, TimeScaleZeroHoldsAKey) {
    haptics().LightImpact();
    // With the scale at 0 ten frames add no game time, so the key stays held however long the
    // pause lasts. The 0.03 s pass only once the scale is back at 1.
    Time::SetTimeScale(0.0f);
    Frames(10);
    haptics().LightImpact();
    EXPECT_EQ(Pulses(), 1);
    Time::SetTimeScale(1.0f);
    Frame(0.03f);
    haptics().LightImpact();
    EXPECT_EQ(Pulses(), 2);
}

TEST_F(VibrationManagerTest, SmartImpactPicksByStrengthAndSharesThePresetsKey) {
    struct SmartCase {
        float impact;
        HapticPreset preset;
    };
    // The values sit close to both borders: 0.33 is still light, 0.34 to 0.66 is medium, and 0.67
    // is already heavy.
    const SmartCase cases[] = {{0.0f, HapticPreset::LightImpact},   {0.33f, HapticPreset::LightImpact},
                               {0.34f, HapticPreset::MediumImpact}, {0.5f, HapticPreset::MediumImpact},
                               {0.66f, HapticPreset::MediumImpact}, {0.67f, HapticPreset::HeavyImpact},
                               {1.0f, HapticPreset::HeavyImpact}};
    for (const SmartCase& c : cases) {
        // Neighbouring cases expect the same preset and so the same key; 0.05 s frees it, or the
        // second of them would be dropped.
        Frame(0.05f);
        haptics().SmartImpact(c.impact);
        ASSERT_FALSE(Haptics::Get().pulses().empty());
        EXPECT_EQ(LastPreset(), c.preset) << c.impact;
    }
    Frame(0.05f);
    const int before = Pulses();
    // A strength of 0.5 plays MediumImpact and holds its key, so the direct call in the same frame
    // adds nothing and the total rises by one, not two.
    haptics().SmartImpact(0.5f);
    haptics().MediumImpact();
    EXPECT_EQ(Pulses(), before + 1) << "throttled under \"MediumImpact-\"";
}

TEST_F(VibrationManagerTest, SwitchedOffRequestsLeaveNoTrace) {
    struct SwitchCase {
        bool configuration;
        int saved;
    };
    // Three ways of being off: the configuration off with the saved switch on, the configuration
    // on with a saved 0, and the configuration on with a saved 2, which reads as off because only
    // 1 means on.
    for (const SwitchCase& off : {SwitchCase{false, 1}, SwitchCase{true, 0}, SwitchCase{true, 2}}) {
        // Frees the key held by the pulse that ended the previous round; otherwise the last check
        // of this round would fail.
        Frame(0.05f);
        hub()->kvConfig->Vibration = off.configuration;
        PlayerPrefs::SetInt("VIBRATION1", off.saved);
        const int before = Pulses();
        haptics().HeavyImpact();
        EXPECT_EQ(Pulses(), before);

        // Switched back on in the same frame, the key plays at once: the dropped request stored nothing.
        hub()->kvConfig->Vibration = true;
        PlayerPrefs::SetInt("VIBRATION1", 1);
        haptics().HeavyImpact();
        EXPECT_EQ(Pulses(), before + 1);
    }
}

}  // namespace
