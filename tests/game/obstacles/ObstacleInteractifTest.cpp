/*
 * Sets off a lever in a physics world and checks what follows: the handle's turn, the walls'
 * heights, the movers' timings and the sounds played. Lever builds the scene and Thrown drops a
 * body on it; UntilKnocked then runs frames until the "woodtap" count shows that the contact
 * happened. Other tests call GetActived directly and need no body. Waits are chosen around two
 * durations, 0.3 s for the turn and 0.6 s for the walls, so a change to either in the game code
 * also touches the waits here.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "game/obstacles/MovingObject.h"
#include "game/obstacles/ObstacleInteractif.h"
#include "game/obstacles/ObstacleMove.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

class ObstacleInteractifTest : public kvtest::CharacterTest {
protected:
    // A lever on a static post at the origin, with three walls at x 0, 3, 6 and y 0.
    ObstacleInteractif* Lever(int type, int mul) {
        GameObject* post = Box("Lever", glm::vec3(0.0f), glm::vec3(1.0f));
        ObstacleInteractif* lever = post->AddComponent<ObstacleInteractif>();
        GameObject* handle = GameObject::Create("Handle");
        lever->turnParent = handle;
        lever->turn = glm::vec3(0.0f, 0.0f, 90.0f);
        // With mul 1, wall i ends at -(1 + i): -1, -2 and -3. With mul 0 they all end at -1.
        lever->dist = glm::vec3(0.0f, 1.0f, 0.0f);
        lever->type = type;
        lever->mul = mul;
        for (int i = 0; i < 3; ++i) {
            GameObject* wall = GameObject::Create("Wall" + std::to_string(i));
            // The walls stand at z 20, well away from the body that falls at the origin, and start
            // at height 0, so a wall's y is directly the distance it has sunk, negated.
            wall->transform()->SetPosition(glm::vec3(3.0f * static_cast<float>(i), 0.0f, 20.0f));
            lever->obst.emplace_back(wall);
        }
        return lever;
    }
    // A body that falls onto the lever from just above it.
    GameObject* Thrown(const std::string& tag = "Untagged") {
        GameObject* go = Box("Thrown", glm::vec3(0.0f, 1.2f, 0.0f), glm::vec3(0.5f), tag);
        go->AddComponent<Rigidbody>()->SetVelocity(glm::vec3(0.0f, -5.0f, 0.0f));
        return go;
    }
    // Steps until the lever has been knocked `knocks` times in all (bounded).
    void UntilKnocked(int knocks) {
        // The count runs from the start of the test, so a second hit is awaited with 2, not 1. The
        // limit of 100 frames turns a missed contact into a failure instead of an endless loop.
        for (int i = 0; i < 100 && Played("woodtap") < knocks; ++i) Frame();
        // A failed ASSERT returns from this helper alone; the calling test goes on to its next
        // line.
        ASSERT_GE(Played("woodtap"), knocks);
    }
    static float WallY(const ObstacleInteractif* lever, int i) {
        return lever->obst[static_cast<size_t>(i)]->transform()->position().y;
    }
};

TEST_F(ObstacleInteractifTest, AKillerHitTurnsTheLeverAndSinksTheWallsStepByStepOnce) {
    ObstacleInteractif* lever = Lever(ObstacleInteractif::LowerWalls, 1);
    GameObject* killer = Thrown("Killer");
    UntilKnocked(1);
    EXPECT_TRUE(lever->hasActivated);
    EXPECT_EQ(Played("Wallslide"), 1);
    // 0.32 s lies past the turn's end and before the walls' end. The second wait brings the total
    // to 0.64 s, when both are finished.
    Seconds(0.32f);
    EXPECT_NEAR(lever->turnParent->transform()->eulerAngles().z, 90.0f, 0.1f) << "turned in 0.3 s";
    EXPECT_GT(WallY(lever, 2), -3.0f) << "the walls take 0.6 s";
    Seconds(0.32f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(WallY(lever, i), -1.0f - static_cast<float>(i), 1e-3f) << i;

    // The first body goes away, so the second knock comes from a new body with a fresh contact.
    GameObject::Destroy(killer);
    Thrown("Killer");
    UntilKnocked(2);
    // A second is longer than a whole slide, so a second sinking would have carried wall 2 below
    // -3 by now.
    Seconds(1.0f);
    EXPECT_EQ(Played("Wallslide"), 1) << "a later hit only knocks";
    EXPECT_NEAR(WallY(lever, 2), -3.0f, 1e-3f);
    EXPECT_NEAR(lever->turnParent->transform()->eulerAngles().z, 90.0f, 0.1f);
}

TEST_F(ObstacleInteractifTest, WithoutAStepEveryWallSinksAlike) {
    ObstacleInteractif* lever = Lever(ObstacleInteractif::LowerWalls, 0);
    // Called directly, without a contact: the effect does not depend on what hit the lever.
    lever->GetActived();
    Seconds(0.7f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(WallY(lever, i), -1.0f, 1e-3f) << i;
}

// What a contact needs to set the lever off; every contact knocks on it.
struct ContactCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    const char* tag;
    bool particleChild;
    // Read only when particleChild is true.
    bool childActive;
    bool activates;
};

class LeverContactTest : public ObstacleInteractifTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(LeverContactTest, ActivatesOnlyForAKillerOrAParticleCarrier) {
    const ContactCase& c = GetParam();
    ObstacleInteractif* lever = Lever(ObstacleInteractif::LowerWalls, 1);
    GameObject* thrown = Thrown(c.tag);
    if (c.particleChild) {
        GameObject* effect = GameObject::Create("Effect");
        // The child is attached and switched on or off before any frame runs, so the first contact
        // already sees its final state.
        effect->transform()->SetParent(thrown->transform(), false);
        // The system is not started, yet the active carrier is expected to set the lever off:
        // carrying one is enough, playing is not required.
        effect->AddComponent<ParticleSystem>()->playOnAwake = false;
        effect->SetActive(c.childActive);
    }
    // Waiting for the knock first proves that the body arrived; otherwise the cases that expect no
    // activation would pass without any contact.
    UntilKnocked(1);
    EXPECT_EQ(lever->hasActivated, c.activates);
    EXPECT_EQ(Played("Wallslide"), c.activates ? 1 : 0);
    Seconds(0.7f);
    EXPECT_NEAR(WallY(lever, 0), c.activates ? -1.0f : 0.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Contacts, LeverContactTest,
                         ::testing::Values(ContactCase{"Plain", "Untagged", false, false, false},
                                           ContactCase{"Killer", "Killer", false, false, true},
                                           ContactCase{"ParticleCarrier", "Untagged", true, true, true},
                                           ContactCase{"InactiveParticleChild", "Untagged", true, false,
                                                       false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each round passes its own number as the total of knocks, and the body is destroyed and a frame
// run before the next one appears in the same place.
TEST_F(ObstacleInteractifTest, ParticleCarriersOneAfterAnotherActivateItOnce) {
    ObstacleInteractif* lever = Lever(ObstacleInteractif::LowerWalls, 1);
    for (int i = 1; i <= 3; ++i) {
        GameObject* thrown = Thrown();
        GameObject* effect = GameObject::Create("Effect");
        effect->transform()->SetParent(thrown->transform(), false);
        effect->AddComponent<ParticleSystem>();
        UntilKnocked(i);
        GameObject::Destroy(thrown);
        Frame();
    }
    // After three contacts the direct call must find the lever used up as well.
    lever->GetActived();
    Seconds(1.0f);
    EXPECT_EQ(Played("Wallslide"), 1);
    EXPECT_NEAR(WallY(lever, 2), -3.0f, 1e-3f) << "the walls sink once";
}

TEST_F(ObstacleInteractifTest, StoppingTheMoversSlowsSlidersAndMoversAndStopsAHingeAtOnce) {
    ObstacleInteractif* lever = Lever(ObstacleInteractif::StopMovers, 1);
    // Drops the three walls, leaving just the two objects added below for the lever to act on.
    lever->obst.clear();

    GameObject* paddle = GameObject::Create("Paddle");
    paddle->transform()->SetPosition(glm::vec3(0.0f, 5.0f, 30.0f));
    paddle->AddComponent<BoxCollider>()->SetSize(glm::vec3(4.0f, 0.5f, 0.5f));
    Rigidbody* body = paddle->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    HingeJoint* hinge = paddle->AddComponent<HingeJoint>();
    hinge->SetAxis(glm::vec3(0.0f, 0.0f, 1.0f));
    hinge->SetMotor({180.0f, 1000.0f, false});
    hinge->SetUseMotor(true);
    lever->obst.emplace_back(paddle);

    GameObject* both = GameObject::Create("Mover");
    MovingObject* slider = both->AddComponent<MovingObject>();
    slider->movingDuration = 1.0f;
    slider->stopTime = 0.5f;
    slider->oneMoveTrigger = true;
    // Its duration is not set here, unlike the slider's, so the test relies on the value a new
    // ObstacleMove starts with.
    ObstacleMove* move = both->AddComponent<ObstacleMove>();
    lever->obst.emplace_back(both);

    // The motor needs time to bring the paddle up to speed; stopping a paddle at rest would prove
    // little.
    Seconds(1.0f);
    ASSERT_GT(std::abs(hinge->velocity()), 90.0f) << "the motor drives the paddle";
    // Gives the body a known speed just before the call, so the zero below must come from the
    // lever.
    body->SetVelocity(glm::vec3(1.0f, 2.0f, 0.0f));
    lever->GetActived();
    // No frame runs between the call and these checks, so the changes must be made inside
    // GetActived itself.
    EXPECT_FALSE(hinge->useMotor());
    EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    // Slowing shows as longer times: 1 s becomes 10 and 0.5 s becomes 5, ten times each.
    EXPECT_FLOAT_EQ(slider->movingDuration, 10.0f);
    EXPECT_FLOAT_EQ(slider->stopTime, 5.0f);
    EXPECT_FLOAT_EQ(move->_duration, 30.0f);
    EXPECT_EQ(Played("enddash"), 1);
    EXPECT_EQ(Played("Wallslide"), 0);
}

TEST_F(ObstacleInteractifTest, AnotherTypeOnlyTurnsTheLever) {
    // A type given as a bare number, for which neither the walls' nor the movers' effect is
    // expected.
    ObstacleInteractif* lever = Lever(2, 1);
    lever->GetActived();
    Seconds(0.7f);
    EXPECT_NEAR(lever->turnParent->transform()->eulerAngles().z, 90.0f, 0.1f);
    EXPECT_NEAR(WallY(lever, 0), 0.0f, 1e-6f);
    // Counts cannot be negative, so a sum of 0 means that neither sound was played.
    EXPECT_EQ(Played("Wallslide") + Played("enddash"), 0);
}

}  // namespace
