/*
 * Checks the rhythm, sound and push of a multi-flap ability at a fixed 60 frames per second. Sound
 * copies serve as the clock: the loop notes the time whenever their number grows, and the summed
 * velocity confirms the force at the end.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/abilities/FlyAbility.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

using FlyAbilityTest = kvtest::AbilityTest;

TEST_F(FlyAbilityTest, ThreeFlapsAtASteadySixtyFramesPerSecond) {
    FlyAbility* fly = MakeAbility<FlyAbility>(0.0f, 8.0f);
    fly->nbFlaps = 3;
    fly->flapDelay = 0.2f;
    fly->flapForce = glm::vec3(0.0f, 10.0f, 0.0f);
    fly->AudioPrefab = Template("FlapSound");
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f, 50.0f, 0.0f));
    // Without gravity the flaps alone change the vertical speed, so three pushes of 10 add up to
    // 30.
    c->rb->SetUseGravity(false);
    constexpr float kFrame = 1.0f / 60.0f;
    Frame(kFrame);

    Hold(c, fly)->UseAbility();
    EXPECT_EQ(Copies("FlapSound"), 0) << "the first flap comes a frame later";
    const float start = Time::time();
    std::vector<float> flaps;
    // 90 frames are 1.5 s, well past the third flap at about 0.42 s, so a fourth would show up in
    // the count.
    for (int i = 0; i < 90; ++i) {
        Frame(kFrame);
        while (static_cast<int>(flaps.size()) < Copies("FlapSound")) flaps.push_back(Time::time() - start);
    }
    ASSERT_EQ(flaps.size(), 3u);
    EXPECT_NEAR(flaps[0], kFrame, 0.001f);
    // The tolerance is a little over one frame of 0.0167 s.
    EXPECT_NEAR(flaps[1] - flaps[0], 0.2f, 0.02f);
    EXPECT_NEAR(flaps[2] - flaps[1], 0.2f, 0.02f);
    EXPECT_NEAR(c->rb->velocity().y, 30.0f, 0.01f) << "each flap a velocity change, a sound each";
}

}  // namespace
