/*
 * Checks projectiles that steer by a target: a ricochet that hops to a point above it, and a
 * physics ball that turns toward it when it bounces. Both fixtures build the object detached, wire
 * its detector and settings, and only then attach it to the scene, so it starts with everything
 * set. The ricochet destroys itself, so its tests watch a Ref go empty and read the bounce count
 * that a neighbouring component saved on destruction. The homing tests mostly compare the ball's
 * velocity with a computed direction, or with that of a plain ball dropped on a matching ground.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/detectors/ATargetDetector.h"
#include "game/detectors/RadiusTargetDetector.h"
#include "game/maps/Map.h"
#include "game/projectiles/HomingPhysics.h"
#include "game/projectiles/RicochetProjectile.h"
#include "support/CharacterTest.h"
#include "support/TestWorld.h"

using namespace engine;
using kvtest::BodyKind;

namespace {

/// Reports one given transform, whatever is around.
class GivenTarget : public ATargetDetector {
public:
    Ref<Transform> target;

protected:
    // Takes the place of a real search, so a test decides the target, or passes null to have none.
    Transform* SearchForTarget() override { return target.get(); }
};

/// Keeps, when its object goes, how many bounces the ricochet beside it had made.
class BounceCount : public Behaviour {
public:
    Ref<RicochetProjectile> projectile;
    int* bouncesAtEnd = nullptr;

    // The ricochet is gone by the time a test sees its Ref empty, so its count has to be copied
    // out here. Both pointers are checked because either may be unset.
    void OnDestroy() override {
        if (projectile && bouncesAtEnd) *bouncesAtEnd = projectile->nbBounces();
    }
};

class RicochetTest : public kvtest::CharacterTest {
protected:
    // Returns the projectile already in the scene. Callers hold it in a Ref, since it may be
    // destroyed during the next frames.
    RicochetProjectile* Ricochet(const glm::vec3& position, Transform* target, int nbBouncesMax) {
        GameObject* go = GameObject::CreateDetached("Ricochet");
        go->transform()->SetPosition(position);
        auto* detector = go->AddComponent<GivenTarget>();
        detector->target = target;
        auto* ricochet = go->AddComponent<RicochetProjectile>();
        ricochet->targetDetector = detector;
        // The curve is flat at 0, which leaves the hop without an arc and lets the tests look at
        // its end point alone.
        ricochet->jumpCurve = AnimationCurve({{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f}});
        ricochet->jumpHeight = 3.0f;
        // A hop lasts 0.1 s, about five frames, so even four hops finish long before the frame
        // limits used below.
        ricochet->jumpDuration = 0.1f;
        ricochet->nbBouncesMax = nbBouncesMax;
        ricochet->fxOnBounce = FxTemplate();
        auto* counter = go->AddComponent<BounceCount>();
        counter->projectile = ricochet;
        // The result goes to the fixture because the counter is destroyed together with its
        // object.
        counter->bouncesAtEnd = &bouncesAtEnd;
        go->AttachToScene(SceneManager::GetActiveScene());
        return ricochet;
    }
    // Made once per test and kept detached, so the template itself is never found among the
    // effects under the map.
    ParticleSystem* FxTemplate() {
        if (!_fx) _fx = GameObject::CreateDetached("BounceFx")->AddComponent<ParticleSystem>();
        return _fx.get();
    }
    /// The bounce effects under the map.
    std::vector<Transform*> Effects() const {
        // Effects are matched by the start of their name, so a suffix on a copy's name does no
        // harm.
        std::vector<Transform*> found;
        for (Transform* child : game->map->transform()->children())
            if (child->gameObject()->name().starts_with("BounceFx")) found.push_back(child);
        return found;
    }

    // -1 means that no ricochet has ended yet, which tells it apart from 0, one that ended without
    // a bounce.
    int bouncesAtEnd = -1;
    Ref<ParticleSystem> _fx;
};

TEST_F(RicochetTest, HopsOneMoreTimeThanItBounces) {
    struct Case {
        int nbBouncesMax;
        int hops;
    };
    // With a maximum of 0 there is one hop, one bounce and no effect; with 3 there are four
    // bounces and three effects. The bounce that goes past the maximum ends the projectile and
    // shows nothing.
    for (const Case& c : {Case{0, 1}, Case{3, 4}}) {
        SCOPED_TRACE(c.nbBouncesMax);
        bouncesAtEnd = -1;
        Transform* target = GameObject::Create("Target")->transform();
        target->SetPosition({0.0f, 0.0f, 20.0f});
        Ref<RicochetProjectile> ricochet = Ricochet(glm::vec3(0.0f), target, c.nbBouncesMax);
        ASSERT_TRUE(FramesUntil([&] { return !ricochet; }, 200));
        EXPECT_EQ(bouncesAtEnd, c.hops) << "each hop ends in a bounce";
        std::vector<Transform*> effects = Effects();
        // The earliest effect is still there to be counted, because all the hops together take far
        // less than the 2 s an effect lasts.
        EXPECT_EQ(int(effects.size()), c.nbBouncesMax);
        for (Transform* fx : effects) {
            // The target stands at (0, 0, 20) and the hop ends 5 units above it, at (0, 5, 20).
            EXPECT_LT(glm::distance(fx->position(), glm::vec3(0.0f, 5.0f, 20.0f)), 1e-3f) << "above the target";
            EXPECT_EQ(fx->rotation(), Quaternion::identity);
        }
        Seconds(2.1f);
        EXPECT_TRUE(Effects().empty()) << "effects last 2 s";
        // Removed so that the next case starts with a single target and no effects left.
        GameObject::Destroy(target->gameObject());
        Frame();
    }
}

TEST_F(RicochetTest, EachHopEndsAboveTheTargetAsItMoves) {
    Transform* target = GameObject::Create("Target")->transform();
    target->SetPosition({0.0f, 0.0f, 20.0f});
    // A maximum of 1 lets the projectile outlive its first bounce; with 0 it would be gone before
    // its position could be read.
    Ref<RicochetProjectile> ricochet = Ricochet(glm::vec3(0.0f), target, 1);
    Frames(3);
    // Three frames are 0.06 s, so the target moves in the middle of the 0.1 s hop. The end point
    // must follow it to (10, 5, 30) rather than stay at the place seen at the start.
    target->SetPosition({10.0f, 0.0f, 30.0f});
    ASSERT_TRUE(FramesUntil([&] { return ricochet && ricochet->nbBounces() == 1; }, 100));
    EXPECT_LT(glm::distance(ricochet->transform()->position(), glm::vec3(10.0f, 5.0f, 30.0f)), 1e-3f);
}

TEST_F(RicochetTest, NothingInReachEndsItWithoutAHop) {
    struct Case {
        const char* name;
        bool hasTarget;
        float distance;
        bool hops;
    };
    // The reach is strict: a target at exactly 100 is refused and one at 99.9 is taken.
    const std::vector<Case> cases{
        {"no target", false, 0.0f, false},
        {"at 100", true, 100.0f, false},
        {"at 99.9", true, 99.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bouncesAtEnd = -1;
        Transform* target = GameObject::Create("Target")->transform();
        target->SetPosition({0.0f, 0.0f, c.distance});
        const glm::vec3 start{0.0f, 0.0f, 0.0f};
        Ref<RicochetProjectile> ricochet = Ricochet(start, c.hasTarget ? target : nullptr, 0);
        Frame();
        if (!c.hops) {
            EXPECT_FALSE(ricochet) << "gone after the first physics step";
            // 0 rather than -1 shows that the projectile was really destroyed, and that it had not
            // bounced.
            EXPECT_EQ(bouncesAtEnd, 0);
        } else {
            ASSERT_TRUE(ricochet);
            ASSERT_TRUE(FramesUntil([&] { return !ricochet; }, 100));
            // With a maximum of 0 the single hop ends in the bounce that destroys the projectile,
            // so no effect is left in this case either.
            EXPECT_EQ(bouncesAtEnd, 1);
        }
        EXPECT_TRUE(Effects().empty());
        GameObject::Destroy(target->gameObject());
        Frame();
    }
}

class HomingTest : public kvtest::CharacterTest {
protected:
    /// A falling ball whose detector is frozen on `target`; without `homing` it is a plain ball.
    GameObject* Ball(const glm::vec3& position, Transform* target, bool homing = true) {
        GameObject* go = GameObject::CreateDetached("Ball");
        go->transform()->SetPosition(position);
        go->AddComponent<Rigidbody>();
        go->AddComponent<SphereCollider>()->SetRadius(0.5f);
        if (homing) {
            // The detector is given its target by hand; left enabled, it could search again and
            // replace it.
            auto* detector = go->AddComponent<RadiusTargetDetector>();
            detector->currentTarget = target;
            detector->SetEnabled(false);  // keeps its target
            auto* ball = go->AddComponent<HomingPhysics>();
            ball->radiusTargetDetector = detector;
            ball->bounceForce = 10.0f;
        }
        go->AttachToScene(SceneManager::GetActiveScene());
        return go;
    }
    /// Frames until the ball's first contact, which the recorder counts.
    bool UntilContact(GameObject* ball) {
        // The recorder is added once the ball is in the scene, so this must be called before the
        // ball lands. False means that nothing was touched within 100 frames.
        auto* recorder = ball->AddComponent<kvtest::ContactRecorder>();
        return FramesUntil([&] { return recorder->collisionEnter > 0; }, 100);
    }
};

TEST_F(HomingTest, LaunchPushIsInItsOwnAxes) {
    GameObject* go = GameObject::CreateDetached("Ball");
    go->transform()->SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f));
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    go->AddComponent<SphereCollider>();
    // A yaw of 90 degrees turns the ball's own forward axis to world +x, so (0, 2, 10) becomes
    // (10, 2, 0). The velocity is read with no frame in between, so the push has to be applied as
    // the object joins the scene.
    go->AddComponent<HomingPhysics>()->_initialForce = glm::vec3(0.0f, 2.0f, 10.0f);
    go->AttachToScene(SceneManager::GetActiveScene());
    EXPECT_LT(glm::distance(rb->velocity(), glm::vec3(10.0f, 2.0f, 0.0f)), 1e-3f);
}

TEST_F(HomingTest, ABounceBesideTheTargetTurnsTheHorizontalVelocityToward) {
    // The box is 2 high and centred at -1, which puts its top at 0.
    Box("Ground", glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(100.0f, 2.0f, 100.0f));
    // The target's collider sits above its pivot: the ball aims at the collider's centre.
    GameObject* target = GameObject::Create("Target");
    target->transform()->SetPosition({12.0f, 0.0f, 16.0f});
    target->AddComponent<BoxCollider>()->SetCenter(glm::vec3(0.0f, 3.0f, 0.0f));
    GameObject* ball = Ball({0.0f, 3.0f, 0.0f}, target->transform());
    ASSERT_TRUE(UntilContact(ball));
    Rigidbody* rb = ball->GetComponent<Rigidbody>();
    // The ball touches with its centre near y = 0.5, so the aim is about (12, 2.5, 16), 20.2 long.
    // At a bounce force of 10 that gives x near 5.95 and z near 7.94. Only these two are compared,
    // as the test is about the horizontal turn.
    const glm::vec3 direction = Vector3::Normalized(glm::vec3(12.0f, 3.0f, 16.0f) - rb->position());
    EXPECT_NEAR(rb->velocity().x, direction.x * 10.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, direction.z * 10.0f, 1e-3f);
    // Part of the 10 goes into the upward aim, so the horizontal speed is about 9.92. Aiming at
    // the pivot's height would not give this.
    EXPECT_LT(glm::length(glm::vec2(rb->velocity().x, rb->velocity().z)), 10.0f) << "the aim point is higher";
}

TEST_F(HomingTest, HittingTheTargetOrHavingNoneIsPlainPhysics) {
    struct Case {
        const char* name;
        bool targetIsGround;
    };
    for (const Case& c : {Case{"the target itself", true}, Case{"no target", false}}) {
        SCOPED_TRACE(c.name);
        GameObject* ground = Box("Ground", glm::vec3(0.0f, -1.0f, 0.0f), glm::vec3(10.0f, 2.0f, 10.0f));
        // A second ground of the same size, 50 units away, gives the plain ball the same fall
        // without the two balls meeting.
        GameObject* plainGround = Box("PlainGround", glm::vec3(50.0f, -1.0f, 0.0f), glm::vec3(10.0f, 2.0f, 10.0f));
        GameObject* ball = Ball({0.0f, 3.0f, 0.0f}, c.targetIsGround ? ground->transform() : nullptr);
        GameObject* plain = Ball({50.0f, 3.0f, 0.0f}, nullptr, false);
        ASSERT_TRUE(UntilContact(ball));
        // A few frames more let both balls leave the ground before their velocities are compared.
        Frames(3);
        const glm::vec3 v = ball->GetComponent<Rigidbody>()->velocity();
        const glm::vec3 plainV = plain->GetComponent<Rigidbody>()->velocity();
        EXPECT_LT(glm::distance(v, plainV), 1e-3f);
        // The next case builds at the same places, so all four objects must be gone first.
        for (GameObject* go : {ground, plainGround, ball, plain}) GameObject::Destroy(go);
        Frame();
    }
}

TEST_F(HomingTest, ALandingOffCentreOnItsOwnTargetIsNotReAimed) {
    // The ball falls on the target's edge, 3.5 units beside its middle, and bounces as a plain ball does.
    struct Case {
        const char* name;
        bool colliderOnAChild;  // the target's collider on a part of it, not on the target's own object
        bool bodyOnTheTarget;
    };
    const Case cases[] = {
        {"its own collider", false, false},
        {"a part of it", true, false},
        {"a part of its body", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* targets[2];
        // Two equal targets are built, at x = 0 for the homing ball and x = 50 for the plain one,
        // so that both balls land on the same shape.
        for (int i = 0; i < 2; ++i) {
            GameObject* target = GameObject::Create("Target");
            target->transform()->SetPosition({50.0f * static_cast<float>(i), 0.0f, 0.0f});
            GameObject* holder = target;
            if (c.colliderOnAChild) {
                holder = GameObject::Create("Part");
                // With false the part keeps its local position of zero, so it moves to the
                // target's pivot instead of staying at the world origin.
                holder->transform()->SetParent(target->transform(), false);
            }
            // The half width is 4, so a ball 3.5 off the middle still lands on top, at y = 1.
            holder->AddComponent<BoxCollider>()->SetSize(glm::vec3(8.0f, 2.0f, 8.0f));
            // With a body on the parent, the contact belongs to that body although the collider
            // sits on the child. The ball has to recognise its target in both arrangements.
            if (c.bodyOnTheTarget) target->AddComponent<Rigidbody>()->SetIsKinematic(true);
            targets[i] = target;
        }
        GameObject* ball = Ball({3.5f, 3.0f, 0.0f}, targets[0]->transform());
        GameObject* plain = Ball({53.5f, 3.0f, 0.0f}, nullptr, false);
        ASSERT_TRUE(UntilContact(ball));
        Frames(3);
        const glm::vec3 v = ball->GetComponent<Rigidbody>()->velocity();
        const glm::vec3 plainV = plain->GetComponent<Rigidbody>()->velocity();
        // A turn toward the middle would show up as a sideways speed that the plain ball doesn't
        // have.
        EXPECT_LT(glm::distance(v, plainV), 1e-3f) << "not turned toward the middle of what it hit";
        for (GameObject* go : {targets[0], targets[1], ball, plain}) GameObject::Destroy(go);
        Frame();
    }
}

}  // namespace
