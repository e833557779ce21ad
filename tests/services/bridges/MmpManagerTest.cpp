/*
 * Checks that with the Tenjin switch off the attribution layer still initialises once, while no
 * Tenjin SDK instance exists and a sent event is recorded nowhere.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/sdk/AdMediation.h"
#include "engine/sdk/Attribution.h"
#include "services/bridges/MmpManager.h"
#include "services/bridges/TenjinManager.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

class MmpManagerTest : public kvtest::ServicesTest {};

TEST_F(MmpManagerTest, WithTheAttributionSwitchOffTheFanOutIsEmpty) {
    config().MmpTenjin = false;
    StartHub();
    MmpManager& mmp = *hub()->mmpManager();
    int inits = 0;
    mmp.OnMmpsInit.Add([&inits] { ++inits; });
    // The layer comes up some frames after the hub; the cap of 100 frames turns a missing start
    // into a failed assertion instead of an endless loop.
    for (int i = 0; i < 100 && !mmp.IsInit(); ++i) Frame();

    ASSERT_TRUE(mmp.IsInit()) << "the ad SDK started the attribution layer";
    EXPECT_EQ(inits, 1);
    EXPECT_FALSE(mmp.tenjinManager->gameObject()->activeSelf());
    EXPECT_EQ(AttributionSdk::Get().Find(mmp.tenjinManager->API_KEY), nullptr);
    mmp.SendEvent("5_level_reached");
    EXPECT_TRUE(attributionEvents().empty());
}

}  // namespace
