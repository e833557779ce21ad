#include <gtest/gtest.h>

#include "engine/sdk/AnalyticsSdk.h"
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
        analytics.collectionEnabledAtStart = false;
        analytics.dependencyCheckLatency = 0.3f;
        StartHub();
        Frame();
        EXPECT_FALSE(AnalyticsSdk::Get().collectionEnabled()) << "not before the check ends";
        Seconds(0.5f);
        EXPECT_TRUE(AnalyticsSdk::Get().collectionEnabled());
    }
}

}  // namespace
