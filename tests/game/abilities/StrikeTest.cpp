/*
 * Checks two strikes that share their timing and placement but differ in how the created object is
 * turned. A single test runs both through the same steps, choosing the ability and the expected
 * rotation by a flag, and clears the character away between passes.
 */
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/abilities/AxeAbility.h"
#include "game/abilities/MeleeAbility.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

using StrikeTest = kvtest::AbilityTest;

// Both strikes: the trigger at once, the damaging object 15 units ahead half a second later, under the
// map; the wave keeps its template's rotation, the melee's damage object has none.
TEST_F(StrikeTest, AxeAndMeleeCreateTheirObjectAheadHalfASecondLater) {
    struct Case {
        const char* name;
        bool axe;
    };
    for (const Case& k : {Case{"Axe", true}, Case{"Melee", false}}) {
        SCOPED_TRACE(k.name);
        GameObject* templ = Template(k.name);
        // The tilt makes a kept rotation differ from none: a 30 degree turn gives a dot product of
        // cos 15, about 0.966, which fails the 0.9999 limit below.
        templ->transform()->SetRotation(Quaternion::Euler({0.0f, 0.0f, 30.0f}));
        AnAbilitySO* ability = nullptr;
        if (k.axe) {
            auto* axe = MakeAbility<AxeAbility>(0.0f, 5.0f);
            axe->_fxWave = templ;
            axe->animationTrigger = "AttackAxe";
            ability = axe;
        } else {
            auto* melee = MakeAbility<MeleeAbility>(0.0f, 4.0f);
            melee->_damage = templ;
            melee->animationTrigger = "AttackSword";
            ability = melee;
        }
        Character* c = Spawn("Characters/Ninja", glm::vec3(3.0f, 50.0f, 10.0f));
        // Keeps the height at 50 during the half second, so the expected position is exact.
        c->rb->SetUseGravity(false);
        c->transform()->SetRotation(Quaternion::Euler({0.0f, 90.0f, 0.0f}));  // facing +x
        Frame();
        Hold(c, ability)->UseAbility();
        EXPECT_TRUE(c->animator->GetTrigger(k.axe ? "AttackAxe" : "AttackSword"));
        // 0.48 s and 0.52 s bracket the half second.
        Seconds(0.48f);
        EXPECT_EQ(Copies(k.name), 0);
        Seconds(0.04f);
        ASSERT_EQ(Copies(k.name), 1);
        const Transform* copy = Named(std::string(k.name) + "(Clone)")[0]->transform();
        EXPECT_EQ(copy->parent(), MapTransform());
        // Facing +x, 15 units ahead of x = 3 is 18; y and z stay those of the character.
        EXPECT_LT(glm::distance(copy->position(), glm::vec3(18.0f, 50.0f, 10.0f)), 1e-3f);
        const glm::quat expected = k.axe ? templ->transform()->rotation() : Quaternion::identity;
        EXPECT_GT(std::fabs(glm::dot(copy->rotation(), expected)), 0.9999f);
        Object::Destroy(c->gameObject());
        Frame();
    }
}

}  // namespace
