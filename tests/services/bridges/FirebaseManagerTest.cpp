/*
 * Checks that analytics collection is switched on once the SDK's dependency check ends, whatever
 * its result, and that the switch happens in a frame on the main thread.
 */
#include <gtest/gtest.h>

#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/WorkerCallbacks.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

class FirebaseManagerTest : public kvtest::ServicesTest {};

TEST_F(FirebaseManagerTest, CollectionIsSwitchedOnWhateverTheDependencyCheckFound) {
    const DependencyStatus statuses[] = {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
                                         DependencyStatus::UnavailableOther};
    for (DependencyStatus status : statuses) {
        SCOPED_TRACE(static_cast<int>(status));
        RestartEngine();
        AnalyticsSettings& analytics = AnalyticsSdk::Get().settings;
        analytics.dependencyStatus = status;
        // Off at the start, since otherwise the final check would pass without anything having
        // switched it on.
        analytics.collectionEnabledAtStart = false;
        // Falls between the first frame and the 0.5 s played after it, so both the wait and the
        // switch are seen.
        analytics.dependencyCheckLatency = 0.3f;
        StartHub();
        Frame();
        EXPECT_FALSE(AnalyticsSdk::Get().collectionEnabled()) << "not before the check ends";
        Seconds(0.5f);
        EXPECT_TRUE(AnalyticsSdk::Get().collectionEnabled());
    }
}

// The SDK may end its check on a thread of its own: collection is switched on in a frame, on the main
// thread.
TEST_F(FirebaseManagerTest, ACheckEndingOnAnotherThreadSwitchesCollectionOnTheMainThread) {
    AnalyticsSettings& analytics = AnalyticsSdk::Get().settings;
    analytics.dependencyCheckOnWorkerThread = true;
    analytics.collectionEnabledAtStart = false;
    StartHub();
    for (int i = 0; i < 200 && !AnalyticsSdk::Get().collectionEnabled(); ++i) {
        Frame();
        // Join lets the SDK's thread finish outside a frame. If the state changes between this
        // reading and the next, the worker made the switch itself; otherwise a later frame makes
        // it.
        const bool enabled = AnalyticsSdk::Get().collectionEnabled();
        WorkerCallbacks::Current().Join();
        ASSERT_EQ(AnalyticsSdk::Get().collectionEnabled(), enabled) << "switched by the SDK's thread";
    }
    EXPECT_TRUE(AnalyticsSdk::Get().collectionEnabled());
}

}  // namespace
