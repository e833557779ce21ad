/*
 * Checks the vector, quaternion, scalar and curve helpers, then the transform hierarchy and the
 * seeded random source. The plain math tests compare against values worked out by hand, within a
 * tolerance where rounding is expected and exactly where the code promises a fixed result such as
 * zero. The transform tests run on the engine fixture, because they need live game objects, and
 * they change a parent and then read its child. The last test drops tolerances and compares bits,
 * so two ways of computing a world position must agree completely.
 */
#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Compares component by component with an absolute tolerance. Callers that compare angles in
// degrees pass 1e-2, since converting from a quaternion loses more precision than the default
// allows.
void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(MathTest, EulerAppliesZThenXThenYAndReadsBackInRange) {
    // Yaw 90 turns forward to the right (left-handed, Y up).
    ExpectVec(Quaternion::Euler(0, 90, 0) * Vector3::forward, Vector3::right);
    // Pitch 90 turns forward down.
    ExpectVec(Quaternion::Euler(90, 0, 0) * Vector3::forward, Vector3::down);
    // Roll 90 turns right to up.
    ExpectVec(Quaternion::Euler(0, 0, 90) * Vector3::right, Vector3::up);
    // Angles read back lie in 0 to 360: -30 becomes 330, 400 becomes 40 and -10 becomes 350. The
    // comparison does not wrap, so a full turn must read as about 0, and 359.99 would fail.
    struct Case {
        glm::vec3 in, out;
    } cases[] = {
        {{0, -90, 0}, {0, 270, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, 400, -10}, {330, 40, 350}},
        {{0, 360, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) ExpectVec(Quaternion::EulerAngles(Quaternion::Euler(c.in)), c.out, 1e-2f);
}

TEST(MathTest, LookRotationAndAngles) {
    // A zero direction has no heading, so the result is exactly the identity rather than a
    // quaternion of NaNs.
    EXPECT_EQ(Quaternion::LookRotation(Vector3::zero), Quaternion::identity);
    ExpectVec(Quaternion::LookRotation({1, 0, 1}) * Vector3::forward, glm::normalize(glm::vec3{1, 0, 1}));
    ExpectVec(Quaternion::EulerAngles(Quaternion::LookRotation(Vector3::right)), {0, 90, 0}, 1e-2f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0f, 1e-3f);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::left, Vector3::up), -90.0f, 1e-3f);
    // The zero vector has no direction; the angle is defined as exactly 0 instead of the result of
    // dividing by its length.
    EXPECT_EQ(Vector3::Angle(Vector3::zero, Vector3::up), 0.0f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0, 10, 0), Quaternion::Euler(0, 50, 0)), 40.0f, 1e-2f);
}

TEST(MathTest, VectorHelpers) {
    // A vector this short counts as zero, so noise is not blown up into a unit direction.
    EXPECT_EQ(Vector3::Normalized({1e-6f, 0, 0}), Vector3::zero);
    ExpectVec(Vector3::Normalized({3, 0, 4}), {0.6f, 0, 0.8f});
    ExpectVec(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0});
    // The target is 1 away and the step is 3, so the move ends on the target and does not
    // overshoot.
    ExpectVec(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0});
    ExpectVec(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::up), {1, 0, 3});
    // A zero normal describes no plane, and the vector comes back unchanged.
    ExpectVec(Vector3::ProjectOnPlane({1, 2, 3}, Vector3::zero), {1, 2, 3});
    // The shorter way from 350 to 10 crosses 0, giving +20 and not -340.
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 1, 0.3f), 0.3f);
    // Equal ends would divide by zero; the result is 0 even though 5 lies outside them.
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
}

TEST(MathTest, CurveEvaluatesAndClamps) {
    AnimationCurve linear = AnimationCurve::Linear(0, 0, 2, 10);
    EXPECT_NEAR(linear.Evaluate(1), 5.0f, 1e-4f);
    EXPECT_EQ(linear.Evaluate(-1), 0.0f);
    EXPECT_EQ(linear.Evaluate(3), 10.0f);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-4f);
    // A straight line would give exactly 0.1 here, so a smaller value shows the slow start.
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
}

using TransformTest = kvtest::EngineTest;

TEST_F(TransformTest, WorldPoseFollowsParentAndReparentingKeepsIt) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    parent->transform()->SetPosition({10, 0, 0});
    parent->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
    // Passing false keeps the local values as they are instead of preserving the world pose. The
    // parent's yaw of 90 then turns the local offset (0, 0, 1) into (1, 0, 0), which added to x =
    // 10 gives 11.
    child->transform()->SetParent(parent->transform(), false);
    child->transform()->SetLocalPosition({0, 0, 1});
    ExpectVec(child->transform()->position(), {11, 0, 0});
    ExpectVec(child->transform()->forward(), Vector3::right);

    uint64_t stamp = child->transform()->worldStamp();
    parent->transform()->SetPosition({0, 5, 0});
    EXPECT_NE(child->transform()->worldStamp(), stamp) << "a parent's move changes the child's stamp";
    ExpectVec(child->transform()->position(), {1, 5, 0});

    // Passing true keeps the world pose. With no parent left, local and world position must be
    // equal.
    child->transform()->SetParent(nullptr, true);
    ExpectVec(child->transform()->position(), {1, 5, 0});
    ExpectVec(child->transform()->localPosition(), {1, 5, 0});
    EXPECT_EQ(parent->transform()->Find("c"), nullptr);
}

TEST(RandomTest, RangesAndSeeding) {
    Random::InitState(7);
    int a = Random::Range(0, 100);
    Random::InitState(7);
    EXPECT_EQ(Random::Range(0, 100), a);
    for (int i = 0; i < 1000; ++i) {
        // The integer range leaves out its upper end, so 3 to 5 yields 3 or 4, while the float
        // range may include its own.
        int v = Random::Range(3, 5);
        EXPECT_TRUE(v == 3 || v == 4);
        float f = Random::Range(1.0f, 2.0f);
        EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
    }
    // An empty integer range returns its lower end.
    EXPECT_EQ(Random::Range(5, 5), 5);
}

// Comparing memory tells -0.0 from 0.0, which operator== treats as equal. A vec3 is three floats
// without padding, so no stray bytes take part.
bool SameBits(const glm::vec3& a, const glm::vec3& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The world position read alone is the world matrix's translation (and the origin transformed) to the bit, on
// chains of rotated and unevenly scaled parents, whichever of the two is asked for first, and after a parent
// moves.
TEST_F(TransformTest, WorldPositionIsTheMatrixTranslationToTheBit) {
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f), unit(-1.0f, 1.0f), scale(0.2f, 3.0f);
    std::vector<Transform*> chain;
    for (int i = 0; i < 6; ++i) {
        Transform* t = GameObject::Create("link")->transform();
        // Each link hangs under the one before it, so moving one link also moves those after it.
        if (!chain.empty()) t->SetParent(chain.back(), false);
        chain.push_back(t);
    }
    chain[2]->SetLocalPosition({-0.0f, 0.0f, -0.0f});  // zeros of either sign
    for (int round = 0; round < 50; ++round) {
        // Round 0 leaves the chain as built, so the signed zeros are tested before anything moves.
        // After that the links take turns: round 8 moves link 2.
        Transform* moved = chain[static_cast<size_t>(round) % chain.size()];
        if (round > 0) {
            moved->SetLocalPosition({coord(random), coord(random), coord(random)});
            // The four components are drawn independently, so the quaternion handed over is
            // generally not of unit length.
            moved->SetLocalRotation(glm::quat(unit(random), unit(random), unit(random), unit(random)));
            moved->SetLocalScale({scale(random), scale(random), scale(random)});
        }
        const bool matrixFirst = round % 2 == 1;
        for (Transform* t : chain) {
            SCOPED_TRACE(round);
            EXPECT_TRUE(SameBits(t->TransformPoint(glm::vec3(0.0f)), t->position()));
            if (matrixFirst) {
                const glm::vec3 fromMatrix(t->localToWorldMatrix()[3]);
                EXPECT_TRUE(SameBits(t->position(), fromMatrix));
            } else {
                const glm::vec3 alone = t->position();
                EXPECT_TRUE(SameBits(alone, glm::vec3(t->localToWorldMatrix()[3])));
            }
        }
    }
}

}  // namespace
