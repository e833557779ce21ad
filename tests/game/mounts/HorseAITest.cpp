/*
 * Tests a mounted samurai that stands idle until play begins and a character is near, then chases
 * it over a navigation mesh, and that dies from a horse or loses hit points to a killer. The
 * fixture adds the mesh to the map and offers two ways to place rider and character: RiderAt for a
 * rough distance and RiderExactly for limits. Chases start at periodic checks, so the tests let
 * time pass after changing the game state.
 */
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "game/mounts/Horse.h"
#include "game/mounts/HorseAI.h"
#include "game/mounts/MountTest.h"
#include "game/player/Player.h"

using namespace engine;

namespace {

class HorseAITest : public kvtest::MountTest {
protected:
    // Flat ground with a navigation mesh.
    GameObject* MapTemplate() override {
        // Reuses the common flat map and adds the surface to its root, which gives the rider's
        // agent something to stand on.
        GameObject* root = kvtest::FlatMapTemplate();
        root->AddComponent<NavMeshSurface>();
        return root;
    }
    // A standing character at the origin and a rider `distance` ahead of it.
    HorseAI* RiderAt(float distance) {
        // The character comes first and the rider is then placed relative to the origin. The agent
        // may shift the rider slightly, so this suits tests that do not depend on an exact
        // distance.
        character = world.SpawnCharacter("Characters/Ninja", glm::vec3(0.0f), true);
        rider = Place<HorseAI>("Mounts/HorseSamurai", glm::vec3(0.0f, 0.0f, distance));
        Frame();
        return rider;
    }
    // The rider, and a stand-in character exactly `distance` behind it wherever its agent placed it.
    HorseAI* RiderExactly(float distance) {
        rider = Place<HorseAI>("Mounts/HorseSamurai", glm::vec3(0.0f, 0.0f, distance));
        // The agent settles in this frame. Measuring the character's place from where the rider
        // ended up, and not from where it was asked to be, keeps the distance exact.
        Frame();
        character = world.SpawnStandInCharacter(rider->transform()->position() - glm::vec3(0.0f, 0.0f, distance));
        return rider;
    }
    NavMeshAgent* Agent() { return rider->GetComponent<NavMeshAgent>(); }
    Animator* RiderAnim() { return rider->transform()->Find("Rider")->GetComponent<Animator>(); }
    Animator* HorseAnim() { return rider->transform()->Find("HorseModel")->GetComponent<Animator>(); }
    static bool Heading(Animator* anim, std::string_view state) {
        // Counts a state that is still being blended into, so a check does not depend on how long
        // the transition takes.
        return anim->IsInState(state) || anim->nextStateName() == state;
    }
    GameObject* Killer(const glm::vec3& at) {
        // A dynamic body with the tag the rider reacts to; each call makes a new object and so a
        // new contact.
        GameObject* go = kvtest::MakeBox("Killer", at, glm::vec3(1.0f), kvtest::BodyKind::Dynamic);
        go->SetTag("Killer");
        return go;
    }

    Character* character = nullptr;
    HorseAI* rider = nullptr;
};

// 50 is the radius itself and must not start a chase, 49.5 is just inside it, and 80 is well
// outside.
struct RadiusCase {
    float distance;
    bool chases;
};

class HorseAIRadius : public HorseAITest, public ::testing::WithParamInterface<RadiusCase> {};

TEST_P(HorseAIRadius, ChasesOnlyStrictlyInsideItsRadius) {
    RiderExactly(GetParam().distance);
    // Compared without a margin on purpose: a rounding error at 50 would move the case to the
    // other side of the limit.
    ASSERT_EQ(glm::distance(rider->transform()->position(), character->transform()->position()),
              GetParam().distance);
    // The cases are written for a radius of 50, so a changed default stops the test here with a
    // clear cause.
    ASSERT_FLOAT_EQ(rider->trackTargetRadius(), 50.0f);
    SetState(Game::States::Playing);
    Seconds(0.5f);
    EXPECT_EQ(rider->isRunning(), GetParam().chases);
    EXPECT_EQ(Heading(RiderAnim(), "RideRun"), GetParam().chases);
    EXPECT_EQ(Heading(HorseAnim(), "Run"), GetParam().chases);
}

INSTANTIATE_TEST_SUITE_P(Cases, HorseAIRadius,
                         ::testing::Values(RadiusCase{50.0f, false}, RadiusCase{49.5f, true}, RadiusCase{80.0f, false}));

TEST_F(HorseAITest, StandsIdleOutsidePlayAndChasesAtTheNextCheckDuringPlay) {
    RiderAt(10.0f);
    EXPECT_TRUE(Heading(RiderAnim(), "RideIdle"));
    EXPECT_TRUE(Heading(HorseAnim(), "Idle_A"));
    Seconds(1.0f);
    EXPECT_FALSE(rider->isRunning()) << "at Home";
    // No frame runs between the two changes, so the rider has no update during play and the second
    // that follows is spent entirely on the lose screen.
    SetState(Game::States::Playing);
    SetState(Game::States::Lose);
    Seconds(1.0f);
    EXPECT_FALSE(rider->isRunning()) << "on the lose screen";
    SetState(Game::States::Playing);
    // 11 frames are about 0.22 s, long enough for the next periodic check to come round.
    Frames(11);
    EXPECT_TRUE(rider->isRunning());
}

TEST_F(HorseAITest, AChaseGoesOnAfterTheLevelIsLostAndSkipsAMissingCharacter) {
    RiderAt(20.0f);
    SetState(Game::States::Playing);
    Seconds(0.5f);
    ASSERT_TRUE(rider->isRunning());
    // The destination read below means something only if the agent is on the mesh.
    ASSERT_TRUE(Agent()->isOnNavMesh());
    SetState(Game::States::Lose);
    // Moved after the level is lost, so a destination near the new place proves that the chase is
    // still being updated. The margin of 0.3 allows for the mesh.
    character->transform()->SetPosition(glm::vec3(5.0f, 0.0f, 3.0f));
    Frame();
    EXPECT_NEAR(Agent()->destination().x, 5.0f, 0.3f);
    EXPECT_NEAR(Agent()->destination().z, 3.0f, 0.3f);

    // A revive destroys the character a second before the new one comes.
    Object::Destroy(character->gameObject());
    // Destroy takes effect later, not at once, so a frame passes before the log is cleared and the
    // time without a character begins.
    Frame();
    logs().Clear();
    Seconds(1.0f);
    EXPECT_TRUE(rider->enabled());
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(HorseAITest, AHorseContactKillsTheRiderWithFullHitPoints) {
    RiderAt(30.0f);
    rider->SetHps(5.0f);
    int kills = 0;
    rider->onKilled.Add([&] { ++kills; });
    // Placed 2 units from the rider, close enough for the two to touch within a few frames.
    Place<Horse>("Mounts/Horse", glm::vec3(0.0f, 0.0f, 32.0f));
    Frames(3);
    // One kill although the rider had 5 hit points: this contact does not wear them down one at a
    // time.
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(rider->enabled());
    EXPECT_FALSE(Agent()->enabled());
    // Inactive children are included, so no part of the dead rider can be hit or block the way.
    for (Collider* c : rider->GetComponentsInChildren<Collider>(true)) EXPECT_FALSE(c->enabled());
    EXPECT_TRUE(Heading(RiderAnim(), "Die"));
    EXPECT_TRUE(Heading(HorseAnim(), "Death"));
}

TEST_F(HorseAITest, AKillerContactWithinTheInvincibilityCostsNothing) {
    RiderAt(30.0f);
    rider->SetHps(3.0f);
    Killer(glm::vec3(0.0f, 1.0f, 30.0f));
    Frame();
    EXPECT_FLOAT_EQ(rider->hps(), 2.0f);
    // A separate object at a slightly different place, so this is a fresh contact; only the time
    // since the last hit keeps it from costing a point.
    Killer(glm::vec3(0.3f, 1.5f, 30.5f));
    Frame();
    EXPECT_FLOAT_EQ(rider->hps(), 2.0f) << "0.02 s later";
    // Outlasts the invincibility, so the third contact counts and the total goes from 2 to 1.
    Seconds(0.2f);
    Killer(glm::vec3(-0.3f, 1.0f, 29.5f));
    Frame();
    EXPECT_FLOAT_EQ(rider->hps(), 1.0f);
}

TEST_F(HorseAITest, ARiderThatDiedBeforeItsChaseNeverStartsIt) {
    RiderAt(10.0f);
    // Killed before play begins and only 10 units from the character, well within the radius, so
    // nothing but its death can hold the chase back.
    rider->Kill();
    SetState(Game::States::Playing);
    Seconds(1.0f);
    EXPECT_FALSE(rider->isRunning());
    EXPECT_TRUE(Heading(RiderAnim(), "Die"));
}

}  // namespace
