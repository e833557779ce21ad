/*
 * Tests two course props by their effect over time. A roll zone must leave a running character
 * alone but make an airborne one roll, bounce and lose its foot collider for a quarter of a
 * second; a rotator must turn about its own axis at a set rate and stop with time or when
 * disabled. The roll tests share a zone builder and a check for the roll animation, and measure
 * from the moment the sound is first recorded.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/obstacles/AutoRoll.h"
#include "game/obstacles/AutoRotate.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

class CoursePropsTest : public kvtest::CharacterTest {
protected:
    // A roll zone across the course at `z`, above the feet.
    void RollZone(float z, float y) {
        // The zone is 2 high, so a centre at y = 2.2 covers 1.2 to 3.2.
        GameObject* zone = Box("Roll", glm::vec3(0.0f, y, z), glm::vec3(10.0f, 2.0f, 1.0f));
        zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
        // Out of the ground casts' reach, as zones are.
        zone->SetLayer(2);
        zone->AddComponent<AutoRoll>();
    }
    // Counts the blend into the roll too, since the state is not entered until the cross-fade is
    // over.
    bool Rolling(const Character* c) const {
        return c->animator->IsInState("Roll") || c->animator->nextStateName() == "Roll";
    }
};

TEST_F(CoursePropsTest, AGroundedCharacterRunsThroughARollZone) {
    Ground();
    RollZone(10.0f, 2.2f);
    Character* c = Spawn();
    SetState(Game::States::Playing);
    // z = 12 lies beyond the zone's far face at 10.5. The frame limit ends the loop even if the
    // character gets stuck.
    for (int i = 0; i < 200 && c->transform()->position().z < 12.0f; ++i) {
        Frame();
        // Checked on every frame because a roll switches the collider off just briefly; a single
        // check at the end would miss it.
        ASSERT_TRUE(c->GetComponent<SphereCollider>()->enabled());
    }
    EXPECT_EQ(Played("Woosh2"), 0);
    EXPECT_FALSE(Rolling(c));
    EXPECT_FLOAT_EQ(c->animator->speed, 1.0f);
}

TEST_F(CoursePropsTest, AnAirborneCharacterRollsBouncesAndIsCollidableAgainAQuarterSecondLater) {
    // Falling through the zone with nothing below it.
    RollZone(0.0f, 0.0f);
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f, 3.0f, 0.0f), true);
    SphereCollider* feet = c->GetComponent<SphereCollider>();
    // The roll's sound marks the frame in which the zone took effect, and the time read next is
    // the zero point for the checks below.
    for (int i = 0; i < 100 && Played("Woosh2") == 0; ++i) Frame();
    ASSERT_EQ(Played("Woosh2"), 1);
    const float rolledAt = Time::time();
    EXPECT_FALSE(feet->enabled());
    EXPECT_FLOAT_EQ(c->animator->speed, 2.0f);
    // The bound is below 15 to leave room for gravity already acting within the frame.
    EXPECT_GT(c->rb->velocity().y, 10.0f) << "a forced jump of 15 while airborne";
    Frame();
    EXPECT_TRUE(Rolling(c));

    // The two waits bracket the quarter second: still off at 0.2 s, on again by 0.27 s.
    for (int i = 0; i < 100 && Time::time() < rolledAt + 0.2f; ++i) Frame();
    EXPECT_FALSE(feet->enabled());
    for (int i = 0; i < 100 && Time::time() < rolledAt + 0.27f; ++i) Frame();
    EXPECT_TRUE(feet->enabled());
    EXPECT_FLOAT_EQ(c->animator->speed, 1.0f);
}

TEST_F(CoursePropsTest, AutoRotateMakesAQuarterTurnPerSecondAndFreezesAtTimeScaleZero) {
    AutoRotate* spin = GameObject::Create("Spin")->AddComponent<AutoRotate>();
    spin->_angularVelocity = glm::vec3(0.0f, 90.0f, 0.0f);
    // Tipped over: the turn is about its own up axis, not the world's.
    spin->transform()->SetEulerAngles(glm::vec3(0.0f, 0.0f, 90.0f));
    // The tilt of 90 degrees about z points the object's up axis along the world's -x, so a turn
    // about the world's up would carry that axis away from -x.
    const glm::vec3 forwardBefore = spin->transform()->forward();
    Seconds(1.0f);
    const glm::vec3 forwardAfter = spin->transform()->forward();
    // Directions a quarter turn apart have a dot product of 0; the tolerance of 0.03 allows about
    // 1.7 degrees of error.
    EXPECT_NEAR(glm::dot(forwardBefore, forwardAfter), 0.0f, 0.03f) << "a quarter turn";
    EXPECT_NEAR(glm::dot(spin->transform()->up(), glm::vec3(-1.0f, 0.0f, 0.0f)), 1.0f, 1e-3f)
        << "about its own up axis";

    Time::SetTimeScale(0.0f);
    const glm::quat frozen = spin->transform()->rotation();
    Seconds(1.0f);
    // Exact equality, with no tolerance: at time scale 0 the rotation must not drift at all.
    EXPECT_EQ(spin->transform()->rotation(), frozen);
    // Time has to run again before the next step, or the object would stand still whether or not
    // it was disabled.
    Time::SetTimeScale(1.0f);

    spin->SetEnabled(false);
    Seconds(0.5f);
    EXPECT_EQ(spin->transform()->rotation(), frozen) << "disabled, it stops";
}

}  // namespace
