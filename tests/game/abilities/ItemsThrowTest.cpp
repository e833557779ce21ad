/*
 * Checks an ability that throws a list of items one after another while slowing its user. The
 * fixture sets the delays, offset and three item templates; one test times the throws and the
 * return of normal speed, the other looks at where an item appears and how it is turned. Copies in
 * the scene are the evidence for a throw, so leftovers must be removed before an item is counted
 * again.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/physics/Rigidbody.h"
#include "game/abilities/ItemsThrow.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

class ItemsThrowTest : public kvtest::AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        throwing = MakeAbility<ItemsThrow>(0.0f, 6.0f);
        for (const char* name : {"ItemA", "ItemB", "ItemC"})
            throwing->itemsToThrow.emplace_back(Template(name));
        throwing->delayStart = 0.2f;
        throwing->delayByItems = 0.3f;
        throwing->animationTrigger = "Throw";
        throwing->variableFromChara = glm::vec3(1.0f, 1.5f, 2.0f);
        throwing->speedMultiplier = 0.5f;
    }
    // Gravity is off so that the character stays in place and its position can still be compared
    // with the item's after some frames.
    Character* Floating(float yaw) {
        Character* c = Spawn("Characters/Ninja", glm::vec3(4.0f, 50.0f, 0.0f));
        c->rb->SetUseGravity(false);
        c->transform()->SetRotation(Quaternion::Euler({0.0f, yaw, 0.0f}));
        Frame();
        return c;
    }

    ItemsThrow* throwing = nullptr;
};

TEST_F(ItemsThrowTest, ThrowsAtAboutPointTwoPointFiveAndPointEightWithNormalSpeedBackAtPointNine) {
    Character* c = Floating(0.0f);
    Hold(c, throwing)->UseAbility();
    // Half of the base speed of 25, applied at once.
    EXPECT_FLOAT_EQ(c->runSpeed, 12.5f);
    EXPECT_TRUE(c->animator->GetTrigger("Throw"));
    const float start = Time::time();
    std::vector<float> thrown;
    float normalAt = -1.0f;
    const char* names[] = {"ItemA", "ItemB", "ItemC"};
    for (int i = 0; i < 90; ++i) {
        Frame(1.0f / 60.0f);
        // Looks only for the next item in the list, so an item thrown out of turn would spoil the
        // times or the count. The size check comes first because the index would otherwise run
        // past the three names.
        if (thrown.size() < 3 && Copies(names[thrown.size()]) == 1) thrown.push_back(Time::time() - start);
        if (normalAt < 0.0f && c->runSpeed == c->speedBase) normalAt = Time::time() - start;
    }
    ASSERT_EQ(thrown.size(), 3u) << "in list order";
    EXPECT_NEAR(thrown[0], 0.2f, 0.02f);
    // 0.2 + 0.3 = 0.5, then 0.8; the tolerance grows because every wait can overrun by part of a
    // frame.
    EXPECT_NEAR(thrown[1], 0.5f, 0.04f);
    EXPECT_NEAR(thrown[2], 0.8f, 0.06f);
    EXPECT_NEAR(normalAt, 0.9f, 0.02f);
    for (const char* name : names) EXPECT_EQ(Copies(name), 1) << "no throw beyond the list";
}

TEST_F(ItemsThrowTest, TheOffsetDoesNotTurnWithTheCharacterButTheItemFacesItsWay) {
    throwing->delayStart = 0.0f;
    for (float yaw : {0.0f, 90.0f, 200.0f}) {
        SCOPED_TRACE(yaw);
        Character* c = Floating(yaw);
        // Called on the ability itself, without a holder.
        throwing->UseAbility(c);
        Frames(2);
        ASSERT_EQ(Copies("ItemA"), 1);
        const Transform* item = Named("ItemA(Clone)")[0]->transform();
        EXPECT_LT(glm::distance(item->position(), c->transform()->position() + glm::vec3(1.0f, 1.5f, 2.0f)),
                  1e-3f);
        // A quaternion and its negative are the same rotation, so the sign of the dot product is
        // dropped.
        EXPECT_GT(std::fabs(glm::dot(item->rotation(), c->transform()->rotation())), 0.9999f);
        EXPECT_EQ(item->parent(), MapTransform());
        Object::Destroy(c->gameObject());  // ends the rest of the throw with it
        // Otherwise the next yaw would count two copies of ItemA.
        Object::Destroy(item->gameObject());
        Frame();
        EXPECT_EQ(Copies("ItemB"), 0);
    }
}

}  // namespace
