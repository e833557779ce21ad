/*
 * Follows a character through a cannon: contact, swallowing, the shot, the flight as a fireball,
 * then either a landing or death on an obstacle. Swallowed() and Shot() bring the scene to the
 * first two stages and leave the character, the cannon and the moment of contact in the fixture
 * for the tests to read. Times are measured from the contact: the shot comes at 0.2 s, the fire
 * dies down at 1.7 s and the flight ends at 3.2 s.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/enemies/Samurai.h"
#include "game/hazards/Box.h"
#include "game/hazards/TNT.h"
#include "game/mounts/Cannon.h"
#include "game/mounts/CharacterFireball.h"
#include "game/mounts/HorseAI.h"
#include "game/mounts/MountTest.h"
#include "game/player/Player.h"
#include "services/KVManager.h"
#include "services/sound/SoundManager.h"

using namespace engine;

namespace {

class CannonTest : public kvtest::MountTest {
protected:
    // The character runs into a cannon 6 units ahead on a long roof; returns once it is swallowed.
    Cannon* Swallowed() {
        // The roof runs to z = 600 because a full flight of 3 s at 50 units per second covers 150
        // units, and the character needs ground to land and run on.
        Ground(-20.0f, 600.0f);
        flier = Spawn();
        cannon = Place<Cannon>("Mounts/Cannon", glm::vec3(0.0f, 0.0f, 6.0f));
        SetState(Game::States::Playing);
        // EXPECT is used in these helpers because ASSERT works only in functions returning void; a
        // failure is reported and the test runs on.
        EXPECT_TRUE(FramesUntil([&] { return cannon->shooting(); }, 100));
        // The moment of contact, not of the shot, which follows after Cannon::SWALLOW_TIME.
        shotAt = Time::time();
        return cannon;
    }
    // Until the fireball exists (the shot, 0.2 s after the contact).
    CharacterFireball* Shot() {
        // Runs the first stage only if the test has not done so, since a second call would spawn
        // another character and cannon.
        if (!cannon) Swallowed();
        EXPECT_TRUE(FramesUntil([&] { return cannon->fireball() != nullptr; }, 20));
        // Null if no fireball appeared in time.
        return cannon->fireball() ? cannon->fireball()->GetComponent<CharacterFireball>() : nullptr;
    }
    bool OwnCollidersEnabled() {
        // Looks only at the character's own object, not at its children. A false result means that
        // at least one collider is off, not that all are.
        for (Collider* c : flier->gameObject()->GetComponents<Collider>())
            if (!c->enabled()) return false;
        return true;
    }
    // An object ahead of the flight with a box collider, tagged.
    GameObject* Ahead(const std::string& name, float z, const std::string& tag) {
        // 3 units wide and high and 1 deep, centred 1 unit up, so a straight flight along x = 0
        // meets it; its near face is at z - 0.5.
        return kvtest::MakeTaggedBox(name, glm::vec3(0.0f, 1.0f, z), glm::vec3(3.0f, 3.0f, 1.0f), tag);
    }
    bool FireSounding() {
        AudioSource* source = KVManager::instance->soundManager()->GetEffectAudioSource("Fire");
        // A sound without a source counts as not sounding.
        return source && source->isPlaying();
    }

    Character* flier = nullptr;
    Cannon* cannon = nullptr;
    float shotAt = 0.0f;
};

TEST_F(CannonTest, AFlightThroughAirLandsTheCharacterBackAtFullSize) {
    Swallowed();
    EXPECT_FALSE(flier->enabled());
    EXPECT_TRUE(flier->IsFireball);
    EXPECT_FALSE(flier->rb->useGravity());
    EXPECT_EQ(cannon->fireball(), nullptr);

    CharacterFireball* fire = Shot();
    ASSERT_NE(fire, nullptr);
    // 0.021 allows for one frame of 0.02 s, the finest step at which the test can notice a change.
    // The later time checks use the same margin.
    EXPECT_NEAR(Time::time() - shotAt, Cannon::SWALLOW_TIME, 0.021f);
    EXPECT_EQ(cannon->fireball()->transform()->parent(), game->map->transform());
    EXPECT_FALSE(OwnCollidersEnabled());
    EXPECT_EQ(Played("Fire"), 1);
    EXPECT_NEAR(flier->transform()->localScale().x, 0.0f, 1e-3f) << "swallowed";
    Frames(5);
    EXPECT_EQ(Played("CannonShot2"), 1);
    // The fireball travels with the character, 1 unit above its position.
    EXPECT_NEAR(glm::distance(cannon->fireball()->transform()->position(),
                              flier->transform()->position() + glm::vec3(0.0f, 1.0f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(flier->rb->velocity().z, 50.0f, 1e-3f);
    EXPECT_NEAR(flier->rb->velocity().y, 0.0f, 1e-3f) << "straight, without gravity";

    // The dying fire shows as an additional child of the fireball, either under the name given to
    // a copy or as a second child.
    ASSERT_TRUE(FramesUntil([&] { return cannon->fireball()->transform()->Find("FireStop(Clone)") ||
                                          cannon->fireball()->transform()->childCount() > 1; }, 200));
    EXPECT_NEAR(Time::time() - shotAt, 1.7f, 0.021f) << "the fire dies down 1.5 s before the end";

    const float startZ = flier->transform()->position().z;
    ASSERT_TRUE(FramesUntil([&] { return !cannon->flying(); }, 200));
    EXPECT_NEAR(Time::time() - shotAt, 3.2f, 0.021f);
    // From the dying of the fire to the landing is 1.5 s, so 1.5 * 50 = 75 units; the margin of
    // 1.5 covers a frame of travel, which is 1 unit, and a little more.
    EXPECT_NEAR(flier->transform()->position().z - startZ, 1.5f * 50.0f, 1.5f);
    EXPECT_TRUE(flier->enabled());
    EXPECT_FALSE(flier->IsFireball);
    EXPECT_TRUE(flier->rb->useGravity());
    EXPECT_NEAR(glm::length(flier->rb->velocity()), 0.0f, 1e-4f) << "it lands at zero velocity";
    EXPECT_TRUE(OwnCollidersEnabled());

    // A Ref turns false once its object is destroyed, so it can still be asked after the fireball
    // is gone, where a raw pointer would dangle.
    Ref<GameObject> fireball = cannon->fireball();
    Seconds(0.3f);
    EXPECT_NEAR(flier->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_FALSE(fireball) << "the fireball shrinks away";
    EXPECT_TRUE(flier->isAlive());
}

TEST_F(CannonTest, ASecondPassThroughTheSameCannonDoesNothing) {
    Swallowed();
    // Both conditions are needed: before the shot there is no fireball yet, so the flight being
    // off would not by itself mean that it is over.
    ASSERT_TRUE(FramesUntil([&] { return cannon->fireball() && !cannon->flying(); }, 300));
    Seconds(0.5f);
    // Cleared so that the count of "Fire" at the end belongs to the second pass alone.
    ClearSounds();
    // Back in front of the cannon at z = 6; reaching z = 10 means that the character has run past
    // it.
    flier->transform()->SetPosition(glm::vec3(0.0f, 0.0f, 0.0f));
    flier->rb->SetVelocity(glm::vec3(0.0f));
    Seconds(1.0f);
    EXPECT_GT(flier->transform()->position().z, 10.0f) << "ran through the cannon";
    EXPECT_TRUE(flier->enabled());
    EXPECT_FALSE(flier->IsFireball);
    EXPECT_EQ(Played("Fire"), 0);
}

TEST_F(CannonTest, SteeringBendsTheFlight) {
    Shot();
    Frames(2);
    EXPECT_NEAR(flier->rb->velocity().x, 0.0f, 1e-3f);
    player->GesturePanDelta(100.0f, 0.0f, nullptr);
    Frames(2);
    const glm::vec3 v = flier->rb->velocity();
    EXPECT_GT(v.x, 10.0f) << "the velocity follows the character's facing";
    // Steering turns the velocity and leaves its length at 50. With x above 10 the turn is at
    // least about 11 degrees.
    EXPECT_NEAR(glm::length(v), 50.0f, 1e-2f);
}

TEST_F(CannonTest, SamuraiCratesTntAndRidersAreSmashedAndTheFlightGoesOn) {
    // The targets stand in the path in this order: crate at 30, samurai at 40, shield at 58, TNT
    // at 70, rider at 80. All are placed before the shot.
    GameObject* enemy = Ahead("Samurai", 40.0f, "Untagged");
    Samurai* samurai = enemy->AddComponent<Samurai>();
    samurai->SetHps(3.0f);
    // A samurai's own obstacle-tagged part: the flight goes on through it.
    GameObject* other = kvtest::MakeBox("OtherSamurai", glm::vec3(20.0f, 1.0f, 60.0f), glm::vec3(1.0f));
    Samurai* armoured = other->AddComponent<Samurai>();
    armoured->SetHps(3.0f);
    GameObject* part = kvtest::MakeTaggedBox("Shield", glm::vec3(0.0f, 1.0f, 58.0f), glm::vec3(3.0f, 3.0f, 1.0f),
                                             "Obstacle");
    // Keeps its world position under the new parent, so the shield stays in the path at x = 0
    // while its samurai stands 20 units to the side, out of reach.
    part->transform()->SetParent(other->transform(), true);
    // A mounted samurai, tagged as an obstacle.
    HorseAI* rider = Place<HorseAI>("Mounts/HorseSamurai", glm::vec3(0.0f, 0.0f, 80.0f));
    GameObject* crate = Place("Hazards/Crate", glm::vec3(0.0f, 0.0f, 30.0f));
    TNT* tnt = Place<TNT>("Hazards/TNT", glm::vec3(0.0f, 0.0f, 70.0f));

    CharacterFireball* fire = Shot();
    int deaths = 0;
    fire->OnDie.Add([&] { ++deaths; });
    int riderKills = 0;
    rider->onKilled.Add([&] { ++riderKills; });
    // z = 100 lies beyond the last target and is reached in about 2 s, before the flight would end
    // by itself, so flying() can still be true below.
    ASSERT_TRUE(FramesUntil([&] { return flier->transform()->position().z > 100.0f; }, 200));
    EXPECT_FALSE(samurai->isAlive());
    EXPECT_TRUE(armoured->isAlive()) << "a part of it is not the samurai itself";
    EXPECT_EQ(riderKills, 1);
    EXPECT_FALSE(rider->enabled());
    EXPECT_FALSE(crate->activeSelf()) << "the crate broke";
    EXPECT_TRUE(tnt->hasExploded());
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(cannon->flying());
    EXPECT_TRUE(flier->IsFireball);
}

TEST_F(CannonTest, AnyOtherObstacleEndsTheFlightWithTheCharactersDeath) {
    Ahead("Wall", 50.0f, "Obstacle");
    // The walls are half a unit apart, and the flight moves 1 unit per frame, so the second one
    // can be touched just after the first.
    Ahead("Wall2", 51.5f, "Obstacle");
    CharacterFireball* fire = Shot();
    int deaths = 0;
    fire->OnDie.Add([&] { ++deaths; });
    int kills = 0;
    flier->onKilled.Add([&] { ++kills; });
    EXPECT_TRUE(FireSounding());
    ASSERT_TRUE(FramesUntil([&] { return fire->isDead(); }, 200));
    // Taken when the fireball dies. The character's own death comes 0.2 s later, once it is back
    // at full size.
    const float diedAt = Time::time();
    EXPECT_FALSE(cannon->flying());
    EXPECT_FALSE(flier->IsFireball);
    EXPECT_TRUE(flier->rb->useGravity());
    EXPECT_FALSE(FireSounding()) << "the fire sound stops";
    EXPECT_EQ(kills, 0) << "it grows back first";
    ASSERT_TRUE(FramesUntil([&] { return kills > 0; }, 30));
    EXPECT_NEAR(Time::time() - diedAt, 0.2f, 0.021f);
    EXPECT_NEAR(flier->transform()->localScale().x, 1.0f, 1e-4f);
    // A full second more, so that a second death caused by the other wall would show in the
    // counters.
    Seconds(1.0f);
    EXPECT_EQ(deaths, 1) << "two obstacles, one death";
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(flier->enabled()) << "it stays disabled until it dies";
    EXPECT_FALSE(flier->isAlive());
}

}  // namespace
