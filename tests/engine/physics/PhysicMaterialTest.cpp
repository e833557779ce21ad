/*
 * Checks how two surfaces' material values are combined, and that a material set on a collider
 * changes how its body slides and bounces. The combine test calls a static function and needs no
 * engine; the other two load a material asset, step a small scene and read the body's velocity.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/assets/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

using PhysicMaterialTest = EngineTest;

// The mixed cases rank the modes: Minimum beats Average, Multiply beats Minimum and Maximum beats
// Multiply, whichever side has the stronger one. For Multiply against Minimum the result is 0.2 *
// 0.8 = 0.16.
TEST(PhysicMaterialCombine, TheLaterModeWins) {
    using C = PhysicMaterialCombine;
    const struct {
        C a, b;
        float expected;
    } cases[] = {
        {C::Average, C::Average, 0.5f}, {C::Average, C::Minimum, 0.2f}, {C::Multiply, C::Minimum, 0.16f},
        {C::Maximum, C::Multiply, 0.8f}, {C::Minimum, C::Maximum, 0.8f},
    };
    for (const auto& c : cases) EXPECT_NEAR(PhysicMaterial::Combine(0.2f, c.a, 0.8f, c.b), c.expected, 1e-6f);
}

// A box pushed along a floor: the frictionless surface of the data keeps its speed, the default stops it.
TEST_F(PhysicMaterialTest, FrictionFromTheMaterialAsset) {
    PhysicMaterial* ice = Resources::Load<PhysicMaterial>("PhysicMaterials/Frictionless");
    ASSERT_NE(ice, nullptr);
    float speeds[2] = {0.0f, 0.0f};
    for (int withIce = 0; withIce < 2; ++withIce) {
        // The two lanes lie 20 apart and each floor is 10 wide, so the runs cannot touch although
        // the first stays in the world during the second.
        GameObject* floor = MakeBox("floor", {withIce * 20.0f, -0.5f, 0}, {10, 1, 40});
        GameObject* box = MakeBox("box", {withIce * 20.0f, 0.5f, -15}, {1, 1, 1}, BodyKind::Dynamic);
        if (withIce) box->GetComponent<Collider>()->material = ice;
        // Lets the box settle on the floor before it is pushed.
        Frames(10);
        box->GetComponent<Rigidbody>()->SetVelocity({0, 0, 5});
        // One second at speed 5 takes the box from z = -15 to about -10, still on a floor that
        // ends at z = 20.
        Frames(50);
        speeds[withIce] = box->GetComponent<Rigidbody>()->velocity().z;
        (void)floor;
    }
    EXPECT_LT(speeds[0], 1.0f);
    EXPECT_NEAR(speeds[1], 5.0f, 0.1f);
}

TEST_F(PhysicMaterialTest, ABouncyBallComesBackUp) {
    PhysicMaterial* rubber = Resources::Load<PhysicMaterial>("PhysicMaterials/Frictionless");
    ASSERT_NE(rubber, nullptr);
    rubber->bounciness = 1.0f;
    // Maximum lets the ball's bounciness of 1 win over a lower value on the floor.
    rubber->bounceCombine = PhysicMaterialCombine::Maximum;
    MakeBox("floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* ball = MakeSphere("ball", {0, 3, 0}, 0.5f, BodyKind::Dynamic);
    ball->GetComponent<Collider>()->material = rubber;
    bool rose = false;
    // Stops at the first clear upward speed, because gravity slows the ball again and a check at
    // the end alone could catch it falling.
    for (int i = 0; i < 60 && !rose; ++i) {
        Frame();
        rose = ball->GetComponent<Rigidbody>()->velocity().y > 3.0f;
    }
    EXPECT_TRUE(rose);
}

}  // namespace
