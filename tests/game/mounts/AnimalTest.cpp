/*
 * Drives a Dog through its searches, speeds, bites and hops, with a character to follow and
 * samurai to attack. Tests on distance pin the dog's body so that the numbers stay exact, while
 * the tests on hopping and closing in leave it free to move. Searches run once a second by
 * themselves, so a test either calls DetectTarget() directly or lets enough time pass for one.
 */
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Samurai.h"
#include "game/mounts/Dog.h"
#include "game/mounts/MountTest.h"
#include "game/player/Player.h"

using namespace engine;

namespace {

class AnimalTest : public kvtest::MountTest {
protected:
    // A dog whose body stays where it is put, so that distances are exact.
    Dog* PinnedDog(const glm::vec3& at) {
        Dog* dog = Place<Dog>("Mounts/Dog", at);
        // A kinematic body is not moved by its velocity or by gravity. The dog still works out its
        // speed and turns, which is what the tests read.
        dog->GetComponent<Rigidbody>()->SetIsKinematic(true);
        return dog;
    }
    Samurai* SamuraiAt(const glm::vec3& at) {
        GameObject* go = kvtest::MakeBox("Samurai", at, glm::vec3(1.0f));
        Samurai* samurai = go->AddComponent<Samurai>();
        // Starting at 100 gives room to count bites, and any value below it means that the dog has
        // bitten.
        samurai->SetHps(100.0f);
        return samurai;
    }
};

// One arrangement of dog, character and target with the outcome expected after a single frame. The
// character stands behind the dog and the target to its side, so the facing shows which of them it
// follows.
struct SpeedCase {
    const char* name;
    float characterDistance;  // from the dog, along -z
    float targetDistance;     // from the dog, along +x; 0: no target
    float speedShare;         // of the character's run speed
    bool bites;
    bool headsForTarget;
};

void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.name;
}

class AnimalSpeed : public AnimalTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(AnimalSpeed, Table) {
    const SpeedCase& c = GetParam();
    const glm::vec3 dogAt(0.0f, 0.0f, 100.0f);
    Character* character = world.SpawnStandInCharacter(dogAt - glm::vec3(0.0f, 0.0f, c.characterDistance));
    Dog* dog = PinnedDog(dogAt);
    Samurai* samurai = nullptr;
    if (c.targetDistance > 0.0f) {
        // The samurai is first placed 5 units away, where the search is sure to find it, and moved
        // to the tested distance afterwards. This separates the choice of speed from the reach of
        // the search.
        samurai = SamuraiAt(dogAt + glm::vec3(5.0f, 0.0f, 0.0f));
        Frame();
        dog->DetectTarget();
        ASSERT_EQ(dog->target(), samurai->transform());
        samurai->transform()->SetPosition(dogAt + glm::vec3(c.targetDistance, 0.0f, 0.0f));
    }
    Frame();
    // The expected speed is a share of the character's own run speed, so the table holds if that
    // speed is tuned; a share of 0 means standing still.
    EXPECT_FLOAT_EQ(dog->speed(), c.speedShare * character->runSpeed);
    // Without a target there is nobody to bite, and the row's bites value is not looked at.
    if (samurai) {
        EXPECT_EQ(samurai->hps() < 100.0f, c.bites);
    }
    const glm::vec3 facing = dog->transform()->forward();
    // forward() has length 1, so x above 0.9 means facing within about 26 degrees of the target's
    // direction.
    EXPECT_EQ(facing.x > 0.9f, c.headsForTarget);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnimalSpeed,
    ::testing::Values(SpeedCase{"TargetCharacterAt15NoSprint", 15.0f, 20.0f, 1.0f, false, true},
                      SpeedCase{"TargetCharacterBeyond15Sprints", 15.5f, 20.0f, 2.0f, false, false},
                      SpeedCase{"TargetExactly10RunsAtIt", 5.0f, 10.0f, 1.0f, false, true},
                      SpeedCase{"TargetBelow10Bites", 5.0f, 9.5f, 1.0f, true, false},
                      SpeedCase{"NoTargetCharacterBeyond10Sprints", 10.5f, 0.0f, 2.0f, false, false},
                      SpeedCase{"NoTargetCharacterAt10MatchesItsSpeed", 10.0f, 0.0f, 0.0f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimalTest, TheTargetIsKeptWhenASearchFindsNone) {
    world.SpawnStandInCharacter(glm::vec3(0.0f, 0.0f, 90.0f));
    Dog* dog = PinnedDog(glm::vec3(0.0f, 0.0f, 100.0f));
    Samurai* samurai = SamuraiAt(glm::vec3(0.0f, 0.0f, 105.0f));
    // Slightly more than a second, so the first search is over. Each later wait of one second then
    // contains exactly one more search, at about 2 s and 3 s.
    Seconds(1.1f);
    ASSERT_EQ(dog->target(), samurai->transform()) << "the search every second found it";
    // 30 units from the dog and dead, so the next search has nothing to find, and an empty result
    // must not clear the target.
    samurai->transform()->SetPosition(glm::vec3(0.0f, 0.0f, 130.0f));
    samurai->Kill();
    Seconds(1.0f);
    EXPECT_EQ(dog->target(), samurai->transform()) << "out of reach and dead, it stays the target";
    Samurai* nearer = SamuraiAt(glm::vec3(3.0f, 0.0f, 100.0f));
    Seconds(1.0f);
    EXPECT_EQ(dog->target(), nearer->transform());
}

TEST_F(AnimalTest, ABiteTakesAtMostOneHitPointPerInvincibility) {
    world.SpawnStandInCharacter(glm::vec3(0.0f, 0.0f, 95.0f));
    Dog* dog = PinnedDog(glm::vec3(0.0f, 0.0f, 100.0f));
    Samurai* samurai = SamuraiAt(glm::vec3(4.0f, 0.0f, 100.0f));
    Frame();
    // Called directly so that biting starts now and not at the next search, which may be later
    // than the 0.5 s measured.
    dog->DetectTarget();
    Seconds(0.5f);
    // Between 4 and 5 points are lost in half a second. Losing one in every frame would cost about
    // 25.
    EXPECT_GE(samurai->hps(), 95.0f);
    EXPECT_LE(samurai->hps(), 96.0f);
}

TEST_F(AnimalTest, AGapAheadGivesOneHopPerSecond) {
    // A patch of ground under the dog and nothing ahead of it.
    kvtest::MakeBox("Patch", glm::vec3(0.0f, -1.0f, 100.0f), glm::vec3(8.0f, 2.0f, 8.0f));
    // The character stands on the dog's own spot. Being within 10 units with no target, the dog
    // has no reason to sprint off the patch, which ends at z = 104.
    world.SpawnStandInCharacter(glm::vec3(0.0f, 0.0f, 100.0f));
    // The body is left free here, because a pinned one could not take the upward velocity of a
    // hop.
    Dog* dog = Place<Dog>("Mounts/Dog", glm::vec3(0.0f, 0.0f, 100.0f));
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(dog->jumpTime(), 0.0f) << "no hop within the first second";
    // jumpTime() holds the time of the latest hop and 0 before the first, so a change in it marks
    // a new hop. 20 frames are about 0.4 s, which reaches past the one-second mark.
    ASSERT_TRUE(FramesUntil([&] { return dog->jumpTime() > 0.0f; }, 20));
    const float hop = dog->jumpTime();
    EXPECT_GT(dog->GetComponent<Rigidbody>()->velocity().y, 5.0f);
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(dog->jumpTime(), hop) << "the ground is still missing, but a second has not passed";
    ASSERT_TRUE(FramesUntil([&] { return dog->jumpTime() > hop; }, 20));
    EXPECT_GT(dog->jumpTime() - hop, 1.0f);
}

TEST_F(AnimalTest, AtHomeItClosesInAndStands) {
    Ground();
    Character* character = world.SpawnCharacter("Characters/Ninja", glm::vec3(0.0f), true);
    // Starts about 20 units away, at twice the distance it has to close to.
    Dog* dog = Place<Dog>("Mounts/Dog", glm::vec3(3.0f, 0.0f, -20.0f));
    ASSERT_EQ(game->state(), Game::States::Home);
    ASSERT_TRUE(FramesUntil(
        [&] { return glm::distance(dog->transform()->position(), character->transform()->position()) <= 10.0f; },
        100));
    // One more frame lets the dog choose its speed again now that it is within 10 units.
    Frame();
    EXPECT_NEAR(dog->speed(), 0.0f, 1e-3f);
    Seconds(1.0f);
    // Half a unit of slack for settling; a dog that drifted away during the second would exceed
    // it.
    EXPECT_LE(glm::distance(dog->transform()->position(), character->transform()->position()), 10.5f);
}

TEST_F(AnimalTest, WithoutALiveCharacterItDoesNothing) {
    Dog* dog = PinnedDog(glm::vec3(0.0f, 0.0f, 100.0f));
    // Cleared after the dog is placed, so only messages from the half second without a character
    // count.
    logs().Clear();
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(dog->speed(), 0.0f);
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

}  // namespace
