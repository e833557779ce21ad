/*
 * Tests the bounded history of latest entries, first as a container by itself and then through the
 * SDK recorders that keep their entries in a window of the engine's capacity. The capacity comes
 * with each Add or Append, so it may change from one call to the next.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/RecentEntries.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/Haptics.h"
#include "engine/sdk/SdkLog.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

TEST(RecentEntries, KeepsTheLatestEntriesOldestFirst) {
    RecentEntries<int> entries;
    // Ten entries at a capacity of 3 leave 8, 9 and 10, so the storage has wrapped round several
    // times before the order is checked.
    for (int i = 1; i <= 10; ++i) entries.Add(i, 3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front(), 8);
    EXPECT_EQ(entries[1], 9);
    EXPECT_EQ(entries.back(), 10);
    entries.Add(11, 5);  // a larger capacity keeps the order
    EXPECT_EQ(std::vector<int>(entries.begin(), entries.end()), (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(std::vector<int>(entries.rbegin(), entries.rend()), (std::vector<int>{11, 10, 9, 8}));
    entries.Add(12, 5);
    entries.Add(13, 5);
    EXPECT_EQ(std::vector<int>(entries.begin(), entries.end()), (std::vector<int>{9, 10, 11, 12, 13}));
    entries.Add(14, 2);  // a smaller capacity drops the surplus at once
    EXPECT_EQ(std::vector<int>(entries.begin(), entries.end()), (std::vector<int>{13, 14}));
    // A capacity of 0 keeps nothing: the new entry is not stored and the old ones go too.
    entries.Add(12, 0);
    EXPECT_TRUE(entries.empty());
}

// Entries filled in place: the spares made up front while the ring fills, then the oldest entry, whose
// string keeps its buffer; nothing is allocated once reserved.
TEST(RecentEntries, AppendFillsSparesThenTheOldestInPlace) {
    const std::string longName = "AudioSourceEffects-Footstep";
    RecentEntries<std::string> entries;
    entries.Reserve(3, [](std::string& s) { s.reserve(48); });
    // Opened after Reserve, so that the buffers made up front are not counted.
    kvtest::AllocationScope allocations;
    // Append hands back a slot that may still hold an old string, so assign must overwrite it
    // before the digit is added. The 28 characters fit in the 48 reserved but are too long for the
    // usual small-string storage, so a lost buffer would show up as an allocation.
    for (int i = 0; i < 7; ++i) entries.Append(3).assign(longName).append(1, static_cast<char>('0' + i));
    if (kvtest::AllocationsCounted()) {
        EXPECT_EQ(allocations.count(), 0u);
    }
    EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.end()),
              (std::vector<std::string>{longName + "4", longName + "5", longName + "6"}));
    entries.Append(0);  // keeps nothing
    EXPECT_TRUE(entries.empty());
}

class RecorderCapacityTest : public kvtest::EngineTest {
protected:
    EngineSettings MakeSettings() override {
        EngineSettings s = EngineTest::MakeSettings();
        s.recorderCapacity = 5;
        return s;
    }
};

// A long run's recorders stay at the engine's capacity and keep the latest entries.
TEST_F(RecorderCapacityTest, TheHeadlessRecordersKeepABoundedWindow) {
    for (int i = 0; i < 50; ++i) {
        SdkLog::Get().Record("Test", "Call", std::to_string(i));
        AnalyticsSdk::Get().LogEvent("event_" + std::to_string(i));
    }
    const auto& calls = SdkLog::Get().calls();
    EXPECT_LE(calls.size(), 5u);
    EXPECT_EQ(SdkLog::Get().Last("Test", "Call")->detail, "49");
    const auto& events = AnalyticsSdk::Get().events();
    EXPECT_EQ(events.size(), 5u);
    // Fifty events through a window of 5 leave numbers 45 to 49.
    EXPECT_EQ(events.front().name, "event_45");
    EXPECT_EQ(events.back().name, "event_49");

    for (int i = 0; i < 50; ++i) Haptics::Get().Play(i % 2 == 0 ? 0 : 8);
    const auto& pulses = Haptics::Get().pulses();
    EXPECT_EQ(pulses.size(), 5u);
    EXPECT_EQ(pulses.back().preset, HapticPreset::SoftImpact);
    // Count sees only the pulses still kept: 25 soft ones were played, and 45, 47 and 49 remain.
    EXPECT_EQ(Haptics::Get().Count(HapticPreset::SoftImpact), 3) << "pulses 45 to 49: the odd ones are soft";
}

}  // namespace
