/*
 * Checks how the social SDK is started and how its hide signal drives the time scale. Without an
 * app id the SDK is never initialised and its signals change nothing; with one, a successful start
 * activates the app.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/sdk/SdkLog.h"
#include "engine/sdk/Social.h"
#include "services/bridges/FBManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

class FBManagerTest : public kvtest::ServicesTest {};

TEST_F(FBManagerTest, NoAppIdWarnsOnceAndLeavesTheSdkAndTheTimeScaleAlone) {
    config().FbAppId = "";
    StartHub();
    Frames(20);
    EXPECT_EQ(logs().Count(LogLevel::Warning, "[KV][CONFIG][Facebook] not init"), 1);
    EXPECT_FALSE(hub()->fbManager()->isEnable());
    EXPECT_EQ(SdkLog::Get().Count("Social", "Init"), 0);
    // A scale of neither 0 nor 1 reveals both a freeze and a reset.
    Time::SetTimeScale(0.5f);
    SocialSdk::Get().SimulateHide(false);
    Frames(2);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.5f);
}

TEST_F(FBManagerTest, TheAppIsActivatedAndAHideFreezesTheGameUntilItShowsAgain) {
    StartHub();
    Seconds(0.5f);
    EXPECT_EQ(SocialSdk::Get().activations(), 1);

    Time::SetTimeScale(0.5f);
    // The argument tells whether the game is visible: false hides it, true brings it back.
    SocialSdk::Get().SimulateHide(false);
    Frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    SocialSdk::Get().SimulateHide(true);
    Frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "1, not the scale before the hide";
}

TEST_F(FBManagerTest, AFailedInitialisationIsOnlyLogged) {
    SocialSdk::Get().settings.initSucceeds = false;
    StartHub();
    Seconds(0.5f);
    EXPECT_EQ(logs().Count("Failed to Initialize the Facebook SDK"), 1);
    // Activation depends on a successful start, so a failure must not reach it.
    EXPECT_EQ(SocialSdk::Get().activations(), 0);
}

}  // namespace
