/*
 * Throws each kind of projectile at walls, samurai and a ramp, and checks where it starts, what it
 * picks as a target, what it sticks to and which sounds it plays. Some tests place a template copy
 * under the map directly; others go through a shipped ItemsThrow ability used by a spawned runner.
 * Samurai have to be in the map's list to be chosen by a shuriken, and need a body to be hit by
 * any projectile. Sticking shows as a change of parent, so the tests wait for the projectile's
 * parent to become the thing it hit. Loops that reuse a fixture destroy their objects, empty that
 * list and reset sound counts where the next case would otherwise see them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/LookAtConstraint.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/abilities/ItemsThrow.h"
#include "game/character/Character.h"
#include "game/enemies/Samurai.h"
#include "game/maps/Map.h"
#include "game/obstacles/AutoRotate.h"
#include "game/projectiles/Fan.h"
#include "game/projectiles/HomingPhysics.h"
#include "game/projectiles/Knife.h"
#include "game/projectiles/Kunai.h"
#include "game/projectiles/RicochetProjectile.h"
#include "game/projectiles/Shuriken.h"
#include "support/CharacterTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// Checked against the shipped templates; a changed layer setup has to be changed here too.
constexpr int kProjectileLayer = 12;
constexpr int kSamuraiLayer = 9;

class ThrownProjectilesTest : public kvtest::CharacterTest {
protected:
    /// A samurai of the current map at `position`, aimed at 1 unit above its feet; with `body`, a kinematic
    /// capsule a projectile can hit.
    Samurai* AddSamurai(const glm::vec3& position, bool body = false) {
        // The object is in the scene from the start, so the samurai is already live while it is
        // being filled in.
        GameObject* go = GameObject::Create("Samurai");
        go->SetLayer(kSamuraiLayer);
        go->transform()->SetPosition(position);
        if (body) {
            go->AddComponent<Rigidbody>()->SetIsKinematic(true);
            go->AddComponent<CapsuleCollider>()->SetCenter(glm::vec3(0.0f, 1.0f, 0.0f));
        }
        GameObject* aim = GameObject::Create("AimPos");
        aim->transform()->SetParent(go->transform(), false);
        // Set after the parent, so the point lies 1 unit above the samurai's feet wherever it
        // stands.
        aim->transform()->SetLocalPosition(glm::vec3(0.0f, 1.0f, 0.0f));
        Samurai* samurai = go->AddComponent<Samurai>();
        samurai->baseHps = 3.0f;
        // Both the base and the current hit points are 3, so a single hit is visible as 2 and
        // doesn't kill.
        samurai->SetHps(3.0f);
        samurai->aimPos = aim->transform();
        // A shuriken picks from this list. A samurai left out of it can still be hit but won't be
        // aimed at.
        game->map->samurais.emplace_back(samurai);
        return samurai;
    }
    /// A shuriken without a body, so that it stays where it is made while it chooses.
    Shuriken* StillShuriken(const glm::vec3& position, bool ignoreTargeted) {
        GameObject* go = GameObject::CreateDetached("Shuriken");
        go->transform()->SetPosition(position);
        auto* constraint = go->AddComponent<LookAtConstraint>();
        // One source with no transform and a weight of 0.7: the shuriken fills in the transform,
        // and the odd weight shows whether it left the rest alone.
        constraint->sources.push_back(ConstraintSource{{}, 0.7f});
        // Starts disabled, so that a test can tell from the enabled flag when the choice has been
        // made.
        constraint->SetEnabled(false);
        Shuriken* shuriken = go->AddComponent<Shuriken>();
        shuriken->ignoreTargeted = ignoreTargeted;
        go->AttachToScene(SceneManager::GetActiveScene());
        return shuriken;
    }
    // Null when no samurai was chosen. The constraint must have its one source, which
    // StillShuriken and the template both provide.
    static Transform* AimOf(const Shuriken* shuriken) {
        return shuriken->GetComponent<LookAtConstraint>()->GetSource(0).sourceTransform.get();
    }
    /// A copy of a projectile template under the map, as the throw makes it.
    GameObject* Throw(const std::string& kind, const glm::vec3& position, float yaw = 0.0f) {
        GameObject* original = Resources::Load<GameObject>("Projectiles/" + kind);
        EXPECT_NE(original, nullptr) << kind;
        return Instantiate(original, position, Quaternion::Euler(0.0f, yaw, 0.0f), game->map->transform());
    }
    /// A wall across the course whose near face is at `z`.
    GameObject* Wall(float z) { return Box("Wall", glm::vec3(0.0f, 0.0f, z + 1.0f), glm::vec3(60.0f, 20.0f, 2.0f)); }
    // False when the projectile hasn't been parented to `what` itself within the limit; 60 frames
    // are 1.2 s.
    bool StuckIn(GameObject* projectile, GameObject* what, int maxFrames = 60) {
        return FramesUntil([&] { return projectile->transform()->parent() == what->transform(); }, maxFrames);
    }
};

TEST_F(ThrownProjectilesTest, TemplatesAreKillersOnTheProjectileLayer) {
    for (const char* kind : {"Shuriken", "Knife", "Fan", "Kunai", "Ricochet", "Homing"}) {
        SCOPED_TRACE(kind);
        GameObject* go = Resources::Load<GameObject>(std::string("Projectiles/") + kind);
        ASSERT_NE(go, nullptr);
        EXPECT_TRUE(go->CompareTag("Killer"));
        EXPECT_EQ(go->layer(), kProjectileLayer);
        EXPECT_NE(go->GetComponent<Rigidbody>(), nullptr);
        // The collider may sit on a child, while the body has to be on the root.
        EXPECT_NE(go->GetComponentInChildren<Collider>(), nullptr);
    }
    GameObject* shuriken = Resources::Load<GameObject>("Projectiles/Shuriken");
    EXPECT_NE(shuriken->GetComponent<Animator>(), nullptr);
    ASSERT_NE(shuriken->GetComponent<LookAtConstraint>(), nullptr);
    // The shuriken writes its target into source 0, so the template must bring that source along.
    EXPECT_EQ(shuriken->GetComponent<LookAtConstraint>()->sourceCount(), 1);
    for (const char* spinning : {"Knife", "Fan"})
        EXPECT_NE(Resources::Load<GameObject>(std::string("Projectiles/") + spinning)
                      ->GetComponentInChildren<AutoRotate>(true),
                  nullptr)
            << spinning;
    auto* ricochet = Resources::Load<RicochetProjectile>("Projectiles/Ricochet");
    ASSERT_NE(ricochet, nullptr);
    // These links are set in the template's data, and a projectile loaded without them would have
    // nothing to aim by or to show.
    EXPECT_TRUE(ricochet->targetDetector && ricochet->fxOnBounce);
    auto* homing = Resources::Load<HomingPhysics>("Projectiles/Homing");
    ASSERT_NE(homing, nullptr);
    EXPECT_TRUE(homing->radiusTargetDetector);
}

TEST_F(ThrownProjectilesTest, ShurikensShareOrSplitTheSamuraiAhead) {
    struct Case {
        bool ignoreTargeted;
        int secondTakes;  // index of the samurai the second shuriken takes
    };
    // When targeted samurai are ignored, the first shuriken takes samurai 0 and the second is left
    // with samurai 1. When they are shared, both take samurai 0, the nearer one at about 20.1
    // units.
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.ignoreTargeted ? "ignoreTargeted" : "shared");
        // Samurai from the previous case stay in the scene, but once out of the list they are no
        // longer candidates.
        game->map->samurais.clear();
        std::vector<Samurai*> samurai{AddSamurai({2.0f, 0.0f, 20.0f}), AddSamurai({-3.0f, 0.0f, 40.0f})};
        Shuriken* first = StillShuriken(glm::vec3(0.0f), c.ignoreTargeted);
        Shuriken* second = StillShuriken(glm::vec3(0.0f), c.ignoreTargeted);
        Frames(5);  // 0.1 s: not yet
        EXPECT_FALSE(first->GetComponent<LookAtConstraint>()->enabled());
        EXPECT_FALSE(samurai[0]->targeted);
        // Ten frames in all, 0.2 s, by which time the delayed choice has been made.
        Frames(5);
        EXPECT_TRUE(first->GetComponent<LookAtConstraint>()->enabled());
        EXPECT_EQ(AimOf(first), samurai[0]->aimPos.get());
        EXPECT_EQ(AimOf(second), samurai[c.secondTakes]->aimPos.get());
        EXPECT_FLOAT_EQ(first->GetComponent<LookAtConstraint>()->GetSource(0).weight, 0.7f) << "weight kept";
        EXPECT_TRUE(samurai[0]->targeted);
        // The second samurai is marked only when the shurikens split; in the shared case nobody
        // aims at it.
        EXPECT_EQ(samurai[1]->targeted, c.ignoreTargeted);
    }
}

TEST_F(ThrownProjectilesTest, OnlySamuraiStrictlyAheadAndInsideTheRangeAreChosen) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> samurai;
        int chosen;  // -1: none
    };
    // Ahead means a z strictly greater than the shuriken's, and the range is strictly less than
    // 150. It is the straight distance that counts: (90, 0, 120) is only 120 ahead but exactly 150
    // away, so it is refused. In the last case both are 5 away and the first in the list wins.
    const std::vector<Case> cases{
        {"behind, however close", {{0.0f, 0.0f, -0.5f}, {0.0f, 0.0f, 50.0f}}, 1},
        {"level", {{1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 50.0f}}, 1},
        {"only behind or level", {{0.0f, 0.0f, -2.0f}, {3.0f, 0.0f, 0.0f}}, -1},
        {"at 150", {{0.0f, 0.0f, 150.0f}}, -1},
        {"at 149.9", {{0.0f, 0.0f, 149.9f}}, 0},
        {"at 150 off to the side", {{90.0f, 0.0f, 120.0f}}, -1},
        {"equal distances: the earlier", {{3.0f, 0.0f, 4.0f}, {-3.0f, 0.0f, 4.0f}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->map->samurais.clear();
        std::vector<Samurai*> samurai;
        for (const glm::vec3& p : c.samurai) samurai.push_back(AddSamurai(p));
        Shuriken* shuriken = StillShuriken(glm::vec3(0.0f), false);
        Frames(10);
        // The constraint is switched on even when no samurai qualifies; its source then stays
        // empty.
        EXPECT_TRUE(shuriken->GetComponent<LookAtConstraint>()->enabled());
        // No samurai but the chosen one may be marked, so looking at the others must leave no
        // trace.
        for (size_t i = 0; i < samurai.size(); ++i) EXPECT_EQ(samurai[i]->targeted, c.chosen == int(i)) << i;
        EXPECT_EQ(AimOf(shuriken), c.chosen < 0 ? nullptr : samurai[size_t(c.chosen)]->aimPos.get());
        // Destroyed along with the samurai, so that nothing from this case is still choosing or
        // being chosen in the next.
        GameObject::Destroy(shuriken->gameObject());
        for (Samurai* s : samurai) GameObject::Destroy(s->gameObject());
        Frame();
    }
}

TEST_F(ThrownProjectilesTest, ShurikenSticksInAWallWithAWoodTap) {
    GameObject* wall = Wall(12.0f);
    GameObject* star = Throw("Shuriken", {0.0f, 1.0f, 0.0f});
    Frame();
    // The throwing sound belongs to the first frame, well before the wall 12 units ahead is
    // reached.
    EXPECT_EQ(Played("woosh"), 1);
    ASSERT_TRUE(StuckIn(star, wall));
    // Kinematic, so neither gravity nor a later push moves it out of the wall.
    EXPECT_TRUE(star->GetComponent<Rigidbody>()->isKinematic());
    EXPECT_FLOAT_EQ(star->GetComponent<Animator>()->speed, 0.0f) << "the spin stops";
    EXPECT_EQ(Played("woodtap"), 1);
    // The tap and the hit exclude each other: a wall gives the first, a samurai the second.
    EXPECT_EQ(Played("hit"), 0);
    const glm::vec3 stuckAt = star->transform()->position();
    Frames(20);
    EXPECT_LT(glm::distance(star->transform()->position(), stuckAt), 1e-3f) << "it stays in the wall";
}

TEST_F(ThrownProjectilesTest, ShurikenLodgesInASamuraiAndGoesDownWithIt) {
    // The body is needed here, as the star has to touch the samurai and not merely aim at it.
    Samurai* samurai = AddSamurai({0.0f, 0.0f, 30.0f}, true);
    GameObject* star = Throw("Shuriken", {0.0f, 1.0f, 0.0f});
    ASSERT_TRUE(StuckIn(star, samurai->gameObject()));
    Shuriken* shuriken = star->GetComponent<Shuriken>();
    // Unlike in a wall, the shuriken still counts as moving after it lodges, and its body stays
    // dynamic with gravity on.
    EXPECT_TRUE(shuriken->moving);
    EXPECT_TRUE(samurai->targeted);
    // 3 hit points minus 1. The damage comes from the samurai touching an object tagged as a
    // killer, so losing that tag would make the projectile harmless.
    EXPECT_FLOAT_EQ(samurai->hps(), 2.0f) << "the samurai's own contact with a killer";
    EXPECT_EQ(Played("hit"), 1);
    EXPECT_EQ(Played("woodtap"), 0);
    Rigidbody* rb = star->GetComponent<Rigidbody>();
    EXPECT_FALSE(rb->isKinematic());
    EXPECT_TRUE(rb->useGravity());

    const float lodgedY = star->transform()->position().y;
    // The samurai is moved by hand to stand in for its fall, which keeps the drop at exactly 1
    // unit.
    samurai->transform()->SetPosition(samurai->transform()->position() + glm::vec3(0.0f, -1.0f, 0.0f));
    Frame();
    // The comparison is strict, so the star must go down with its parent and also sink a little by
    // itself, as gravity still acts on it.
    EXPECT_LT(star->transform()->position().y, lodgedY - 1.0f) << "carried down with the samurai";
    EXPECT_EQ(star->transform()->parent(), samurai->transform());
    EXPECT_LT(glm::length(rb->velocity()), 1.0f) << "held in place, not flying";
}

TEST_F(ThrownProjectilesTest, KnifeLeavesFromBesideAndAboveTheHand) {
    // Several yaws, because the sideways shift follows the thrower's facing while the rise is
    // along the world's up axis.
    for (float yaw : {0.0f, 90.0f, 180.0f, -45.0f}) {
        SCOPED_TRACE(yaw);
        // With time stopped the knife runs its first frame but doesn't fly, so its position shows
        // the start offset alone.
        Time::SetTimeScale(0.0f);  // its first frame without a physics step
        const glm::vec3 from{3.0f, 2.0f, 5.0f};
        GameObject* knife = Throw("Knife", from, yaw);
        Frame();
        const glm::vec3 right = Quaternion::Euler(0.0f, yaw, 0.0f) * Vector3::right;
        // At yaw 90 the right axis is (0, 0, -1), so a throw from (3, 2, 5) starts at (3, 3.5,
        // 4.5).
        const glm::vec3 expected = from + right * 0.5f + glm::vec3(0.0f, 1.5f, 0.0f);
        EXPECT_LT(glm::distance(knife->transform()->position(), expected), 1e-4f);
        EXPECT_EQ(Played("kunaithrow"), 1);
        Time::SetTimeScale(1.0f);
        Frame();
        const glm::vec3 forward = Quaternion::Euler(0.0f, yaw, 0.0f) * Vector3::forward;
        // Measured along the facing, so a knife flying the wrong way at full speed fails too. The
        // bound of 74 leaves a little room under 75.
        EXPECT_GT(glm::dot(knife->GetComponent<Rigidbody>()->velocity(), forward), 74.0f) << "flies ahead at 75";
        GameObject::Destroy(knife);
        Frame();
        // The next yaw expects exactly one throwing sound again.
        ClearSounds();
    }
}

TEST_F(ThrownProjectilesTest, StraightProjectilesStickIntoWhatTheyHit) {
    struct Case {
        const char* kind;
        bool spins;
    };
    // The kunai has no spinning part to check, so only the knife and the fan are tested for it.
    for (const Case& c : {Case{"Knife", true}, Case{"Fan", true}, Case{"Kunai", false}}) {
        for (bool onSamurai : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + (onSamurai ? " on a samurai" : " in a wall"));
            // Cleared before each throw, since the counts below are for one projectile.
            ClearSounds();
            // The knife leaves 1.5 units higher: throw it lower so that it meets the samurai's body.
            const float y = std::string(c.kind) == "Knife" ? -0.5f : 1.0f;
            // Either way the target is around z = 12. The knife starts at -0.5 + 1.5 = 1, the
            // height of the capsule's centre, like the others.
            GameObject* target = onSamurai ? AddSamurai({0.0f, 0.0f, 12.0f}, true)->gameObject() : Wall(12.0f);
            GameObject* item = Throw(c.kind, {0.0f, y, 0.0f});
            Frame();
            EXPECT_EQ(Played("kunaithrow"), 1);
            ASSERT_TRUE(StuckIn(item, target));
            // These stay fixed in a samurai as well as in a wall, unlike the shuriken, which keeps
            // a dynamic body in a samurai.
            EXPECT_TRUE(item->GetComponent<Rigidbody>()->isKinematic());
            EXPECT_EQ(Played(onSamurai ? "hit" : "woodtap"), 1);
            EXPECT_EQ(Played(onSamurai ? "woodtap" : "hit"), 0);
            if (c.spins) {
                // The search includes inactive children, so the spinner is found whichever way the
                // spin was stopped.
                EXPECT_FALSE(item->GetComponentInChildren<AutoRotate>(true)->enabled()) << "spin off";
            }
            // It rides on what it hit.
            const glm::vec3 offset = item->transform()->position() - target->transform()->position();
            // Moving the target sideways shows that the item is really attached: one that merely
            // stopped in place would be left 4 units behind.
            target->transform()->SetPosition(target->transform()->position() + glm::vec3(4.0f, 0.0f, 0.0f));
            Frames(3);
            EXPECT_LT(glm::distance(item->transform()->position() - target->transform()->position(), offset), 1e-3f);
            // The stuck item is a child of the target by now, so it goes with it.
            GameObject::Destroy(target);
            Frame();
            // Emptied once the samurai is gone, so that no entry of the list refers to a destroyed
            // one.
            game->map->samurais.clear();
        }
    }
}

}  // namespace

namespace {

// The shipped throws whose items stick: each thrown by a runner at a ramp ahead, which the runner then runs
// up through what stuck in it.
const char* const kStickingThrows[] = {"ThrowKunai", "ThrowKnife", "ThrowFan", "ThrowShuriken"};

// Counts by component on the object and everything below it, inactive ones included. Ricochet and
// homing projectiles are not counted, as they don't stick.
int ThrownItemsUnder(const GameObject* root) {
    return static_cast<int>(root->GetComponentsInChildren<Kunai>(true).size() +
                            root->GetComponentsInChildren<Knife>(true).size() +
                            root->GetComponentsInChildren<Fan>(true).size() +
                            root->GetComponentsInChildren<Shuriken>(true).size());
}

TEST_F(ThrownProjectilesTest, ThrowsStuckInARampStayThereAsTheRunnerRunsUpIt) {
    Ground();
    // Rising from the ground 15 units ahead to 5 units up 20 units further.
    GameObject* ramp = Box("Ramp", glm::vec3(0.0f, 2.0f, 25.0f), glm::vec3(40.0f, 1.0f, 21.0f));
    // A negative turn about x lifts the far end. The box is 21 long, so 14 degrees give a rise of
    // about 5 units.
    ramp->transform()->SetRotation(Quaternion::Euler(-14.0f, 0.0f, 0.0f));
    for (const char* name : kStickingThrows) {
        SCOPED_TRACE(name);
        Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f));
        Frames(5);
        const float speed = runner->runSpeed;
        // The runner stands still while it throws; its own speed is kept and given back for the
        // climb.
        runner->runSpeed = 0.0f;
        ItemsThrow* ability = Resources::Load<ItemsThrow>(std::string("Abilities/") + name);
        ASSERT_NE(ability, nullptr);
        ability->UseAbility(runner);
        Seconds(1.0f);
        // Some items of a throw may miss the ramp, so only their being more than none is required.
        // The exact number is what must not change during the climb.
        const int inRamp = ThrownItemsUnder(ramp);
        EXPECT_GT(inRamp, 0) << "stuck in the ramp";
        // Up the ramp, through what stuck in it.
        SetState(Game::States::Playing);
        // Restored after the state has changed to Playing, so the run starts with the items
        // already fixed in the ramp.
        runner->speedBase = runner->runSpeed = speed;
        Seconds(1.5f);
        // A runner held up by the stuck items would stay low, so the height proves that it really
        // passed through their place.
        EXPECT_GT(runner->transform()->position().y, 2.0f) << "up the ramp";
        // Touching a stuck item must not make it change its parent to the runner.
        EXPECT_EQ(ThrownItemsUnder(runner->gameObject()), 0) << "riding on the runner";
        EXPECT_EQ(ThrownItemsUnder(ramp), inRamp) << "still where they stuck";
        SetState(Game::States::Home);
        // The ramp is shared by all four throws, so what stuck in it is removed before the next
        // one is counted.
        for (Transform* child : ramp->transform()->children()) GameObject::Destroy(child->gameObject());
        Frame();
    }
}

// Every shipped throw, by a runner standing on the course, takes down the shipped samurai ahead of it.
TEST_F(ThrownProjectilesTest, EveryShippedThrowReachesASamuraiAhead) {
    Ground();
    for (const char* name :
         {"ThrowKunai", "ThrowKnife", "ThrowFan", "ThrowShuriken", "ThrowRicochet", "ThrowHoming"}) {
        SCOPED_TRACE(name);
        Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f));
        Frames(5);
        runner->runSpeed = 0.0f;
        // The shipped samurai is used with its own hit points and colliders, turned by 180 degrees
        // to face the runner from 20 units away.
        GameObject* copy =
            Instantiate(Resources::Load<GameObject>("Samurai/Samurai"), glm::vec3(0.0f, 0.0f, 20.0f),
                        Quaternion::Euler(0.0f, 180.0f, 0.0f), game->map->transform());
        Samurai* samurai = copy->GetComponent<Samurai>();
        ASSERT_NE(samurai, nullptr);
        // Instantiating it under the map doesn't put it in the list here, so it is added for the
        // throws that look for a target.
        game->map->samurais.emplace_back(samurai);
        ItemsThrow* ability = Resources::Load<ItemsThrow>(std::string("Abilities/") + name);
        ASSERT_NE(ability, nullptr);
        ability->UseAbility(runner);
        // Two seconds have to be enough for the slowest way of getting there, including hops and
        // bounces.
        Seconds(2.0f);
        EXPECT_FALSE(samurai->isAlive());
        GameObject::Destroy(copy);
        // The list must not keep a samurai destroyed in this round.
        game->map->samurais.clear();
        Frame();
    }
}

TEST_F(ThrownProjectilesTest, ThrownFromTheCharacterTheyLeaveItBehind) {
    Ground();
    Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f));
    Frames(5);
    for (const char* kind : {"Shuriken", "Knife", "Fan", "Kunai"}) {
        SCOPED_TRACE(kind);
        // Starts 1 unit in front of the runner at 1.5 units up, close enough that an item able to
        // stick to its thrower would do so.
        const glm::vec3 from = runner->transform()->position() + glm::vec3(0.0f, 1.5f, 1.0f);
        GameObject* item = Throw(kind, from);
        // Throw only knows a yaw, so the runner's full rotation is applied afterwards, before the
        // first frame.
        item->transform()->SetRotation(runner->transform()->rotation());
        Frames(10);
        EXPECT_NE(item->transform()->parent(), runner->transform());
        // More than 10 units in ten frames, 0.2 s, means that the item flew on at over 50 units
        // per second and wasn't caught by the runner.
        EXPECT_GT(item->transform()->position().z, from.z + 10.0f);
    }
}

}  // namespace

namespace {

TEST_F(ThrownProjectilesTest, SampleRicochetHurtsTheSamuraiItHopsOnto) {
    Ground();
    Samurai* near = AddSamurai({0.0f, 0.0f, 15.0f}, true);
    Samurai* far = AddSamurai({6.0f, 0.0f, 30.0f}, true);
    // Held in a Ref because the projectile ends itself, and the emptied Ref is the sign for it.
    Ref<GameObject> ricochet = Throw("Ricochet", {0.0f, 1.5f, 0.0f});
    ASSERT_TRUE(FramesUntil([&] { return !ricochet; }, 500)) << "its bounces run out";
    EXPECT_LT(near->hps(), 3.0f);
    // The near samurai is 15 away and the far one about 30.6. Every hop goes back to the near one,
    // so the far one keeps all its hit points.
    EXPECT_FLOAT_EQ(far->hps(), 3.0f) << "the detector keeps the nearest";
}

TEST_F(ThrownProjectilesTest, SampleHomingBallBouncesOntoItsTarget) {
    Ground();
    // Off to the side by 8 units, so a ball that only rolled straight ahead would pass it; the
    // bounce has to turn it.
    Samurai* samurai = AddSamurai({8.0f, 0.0f, 25.0f}, true);
    GameObject* ball = Throw("Homing", {0.0f, 1.5f, 0.0f});
    // Any loss of hit points counts as reaching the samurai, within 300 frames or 6 s.
    EXPECT_TRUE(FramesUntil([&] { return samurai->hps() < 3.0f; }, 300));
    // The ball is still there after the hit, unlike a ricochet, which ends after its last bounce.
    EXPECT_TRUE(ball);
}

}  // namespace

namespace {

// Adds a parameter, the name of an ability, to the fixture above, so all its helpers can be used
// in the parameterised test.
class SampleThrowTest : public ThrownProjectilesTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SampleThrowTest, ReachesASamuraiAhead) {
    Ground();
    Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f));
    // Between the line of the knife, which leaves half a unit to the right, and the others'.
    Samurai* samurai = AddSamurai({0.25f, 0.0f, 20.0f}, true);
    Frames(5);
    auto* ability = Resources::Load<ItemsThrow>(std::string("Abilities/") + GetParam());
    // A misspelt or missing ability stops the test here instead of failing on the null pointer in
    // the next step.
    ASSERT_NE(ability, nullptr);
    ability->UseAbility(runner);
    // One hit is enough: the samurai has 3 hit points, so this asks whether it was reached, not
    // whether it died.
    EXPECT_TRUE(FramesUntil([&] { return samurai->hps() < 3.0f; }, 200));
}

// Each ability becomes a test of its own with a new scene, so one failing throw doesn't affect the
// others. A new shipped throw is covered only once its name is added here.
INSTANTIATE_TEST_SUITE_P(Throws, SampleThrowTest,
                         ::testing::Values("ThrowShuriken", "ThrowKnife", "ThrowFan", "ThrowKunai", "ThrowRicochet",
                                           "ThrowHoming"));

}  // namespace
