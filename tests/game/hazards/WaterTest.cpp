/*
 * Puts different bodies into a pool of water and checks which of them die, how often the death is
 * announced and what becomes of their hit points. The fixture builds the pool as a trigger box and
 * counts samurai deaths through a static event. The tests place something above or inside the box,
 * step frames until a death is reported or a limit is reached, and then look at the state that
 * remains.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/Layers.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"
#include "game/enemies/Samurai.h"
#include "game/hazards/Water.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

// A damageable thing of no particular kind: the base kill only.
class Barrel : public ADamageable {};

class WaterTest : public kvtest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // Water below the level of the ground around it, ground at z < 10 only.
        Ground(-20.0f, 10.0f);
        // Centred at y -3 and 4 high, the box has its surface at y -1; along z it runs from 20 to
        // 40, clear of the ground that ends at 10.
        GameObject* water = Box("Water", glm::vec3(0.0f, -3.0f, 30.0f), glm::vec3(20.0f, 4.0f, 20.0f));
        // As a trigger the box lets bodies sink in; a solid one would catch them on its surface.
        water->GetComponent<Collider>()->SetIsTrigger(true);
        water->SetLayer(LayerMask::NameToLayer("Water"));
        water->AddComponent<Water>();
        Samurai::onSamuraiKilled.Add([this](Samurai*) { ++samuraiDeaths; });
    }
    /// A falling body above the water, its collider on `colliderName`'s object under the body's root.
    GameObject* Dropped(const std::string& name) {
        return MakeCapsule(name, glm::vec3(0.0f, 3.0f, 30.0f), 0.4f, 1.6f, kvtest::BodyKind::Dynamic);
    }
    template <class T>
    T* Damageable(GameObject* go, float hps) {
        T* d = go->AddComponent<T>();
        d->SetHps(hps);
        return d;
    }

    int samuraiDeaths = 0;
};

TEST_F(WaterTest, TheCharacterThatFallsInDies) {
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f, 3.0f, 30.0f));
    int killed = 0;
    c->onKilled.Add([&] { ++killed; });
    ASSERT_TRUE(FramesUntil([&] { return killed > 0; }, 100));
    EXPECT_FALSE(c->isAlive());
    // The body stays around the water for ten more frames, so a kill repeated on later contact
    // would push the count past 1.
    Frames(10);
    EXPECT_EQ(killed, 1);
}

TEST_F(WaterTest, ASampleSamuraiThatGetsIntoTheWaterDiesOnce) {
    for (const char* kind : {"Samurai", "Sumo"}) {
        SCOPED_TRACE(kind);
        // The counter is shared by both kinds; left at 1 from the first, it would end the second
        // wait at once.
        samuraiDeaths = 0;
        // Starts at y -2, already below the surface, so this covers appearing inside the trigger
        // and not falling into it.
        Samurai* samurai = Instantiate(Resources::Load<Samurai>(std::string("Samurai/") + kind),
                                       glm::vec3(0.0f, -2.0f, 30.0f), Quaternion::identity);
        ASSERT_NE(samurai, nullptr);
        ASSERT_TRUE(samurai->isAlive());
        ASSERT_TRUE(FramesUntil([&] { return samuraiDeaths > 0; }, 100));
        EXPECT_FALSE(samurai->isAlive());
        Frames(10);
        EXPECT_EQ(samuraiDeaths, 1);
    }
}

TEST_F(WaterTest, KillsTheNearestDamageableAboveTheColliderAndItKeepsItsHitPoints) {
    GameObject* root = GameObject::Create("Cart");
    root->transform()->SetPosition({0.0f, 3.0f, 30.0f});
    Barrel* barrel = Damageable<Barrel>(root, 3.0f);
    root->AddComponent<Rigidbody>();
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetParent(root->transform(), false);
    // The collider sits on the child while the damageable and the rigidbody are on the root, so
    // the water has to search upwards from the collider it touched.
    body->AddComponent<SphereCollider>();
    int killed = 0;
    barrel->onKilled.Add([&] { ++killed; });
    ASSERT_TRUE(FramesUntil([&] { return killed > 0; }, 100));
    EXPECT_FLOAT_EQ(barrel->hps(), 3.0f) << "a direct kill takes no hit points";
}

TEST_F(WaterTest, WhatCannotBeHurtFallsInUnharmed) {
    GameObject* stone = Dropped("Stone");
    Seconds(1.0f);
    EXPECT_LT(stone->transform()->position().y, -1.0f) << "it went into the water";
    // Finding nothing to kill is a normal outcome for the water and must not be logged as an
    // error.
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

}  // namespace
