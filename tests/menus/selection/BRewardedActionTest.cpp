/*
 * Clicks a button that runs a given action in return for a watched advert, and checks that the
 * action runs once when the reward is earned and not at all when there is no advert or it is
 * closed early.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/sdk/AdMediation.h"
#include "engine/ui/Selectable.h"
#include "menus/selection/BRewardedAction.h"
#include "game/core/KVBehaviour.h"
#include "services/KVBootstrapper.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class BRewardedActionTest : public kvtest::EngineTest {};

TEST_F(BRewardedActionTest, TheActionRunsOnlyAfterAnEarnedReward) {
    struct Case {
        const char* name;
        bool fill, reward;
        int runs;
    };
    for (const Case& c : {Case{"no advert", false, false, 0}, Case{"closed early", true, false, 0},
                          Case{"watched", true, true, 1}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh engine, so an advert loaded for one case cannot serve the next.
        // The settings are fetched after the restart for the same reason.
        RestartEngine();
        KVBootstrapper::ExecuteKVManager();
        AdMediationSettings& ads = AdMediationSdk::Get().settings;
        ads.fill = c.fill;
        ads.rewardEarned = c.reward;
        // Built outside the scene, so that `bUnlock` is already set when the object is attached
        // and starts up.
        GameObject* go = GameObject::CreateDetached("BRewardedAction");
        Button* button = go->AddComponent<Button>();
        auto* action = go->AddComponent<BRewardedAction>();
        action->bUnlock = button;
        GameObject::AttachToScene(SceneManager::GetActiveScene(), {go});
        int runs = 0;
        action->SetAction([&runs] { ++runs; });
        Seconds(2.0f);  // the advert SDK starts and loads one
        ASSERT_EQ(KVBehaviour::KVMANAGER->adsManager()->IsRewardedAdReady(), c.fill);
        button->Click();
        Seconds(ads.adDuration + 1.0f);
        EXPECT_EQ(runs, c.runs);
    }
}

}  // namespace
