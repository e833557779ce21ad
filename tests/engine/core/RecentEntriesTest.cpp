#include <string>

#include <gtest/gtest.h>

#include "engine/core/RecentEntries.h"
#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SdkLog.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

TEST(RecentEntries, KeepsTheLatestEntriesOldestFirst) {
    RecentEntries<int> entries;
    for (int i = 1; i <= 10; ++i) entries.Add(i, 3);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries.front(), 8);
    EXPECT_EQ(entries[1], 9);
    EXPECT_EQ(entries.back(), 10);
    entries.Add(11, 1);  // a smaller capacity drops the surplus at once
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.back(), 11);
    entries.Add(12, 0);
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
    EXPECT_EQ(events.front().name, "event_45");
    EXPECT_EQ(events.back().name, "event_49");
}

}  // namespace
