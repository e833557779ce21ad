/*
 * Drives three gameplay events in a map that has no services hub: a barrel that explodes, a lever
 * hit by a moving body and a samurai struck by a blade. Each must still have its effect on the
 * game, while the mixer's recorder must hold no played sound at the end. The fixture builds the
 * world, runs one frame and then clears the recorder, so sounds from start-up are not counted.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/KVBehaviour.h"
#include "game/enemies/Samurai.h"
#include "game/hazards/TNT.h"
#include "game/obstacles/ObstacleInteractif.h"
#include "game/sound/Sounds.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using kvtest::BodyKind;

namespace {

// A level map played without the services hub, as when a map is previewed on its own.
class WithoutHubTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        world.WithPlayer().WithData().WithMap(kvtest::EmptyMapTemplate()).WithCam().Wake();
        Frame();
        AudioMixer::Recorder()->Clear();
    }
    static size_t Played() { return AudioMixer::Recorder()->played().size(); }

    kvtest::TestWorld world;
};

TEST_F(WithoutHubTest, ABarrelALeverAndASamuraiHitPlayInSilence) {
    ASSERT_FALSE(KVBehaviour::KVMANAGER);
    ASSERT_EQ(Sounds(), nullptr);

    TNT* barrel = kvtest::MakeBox("TNT", glm::vec3(10.0f, 0.5f, 0.0f), glm::vec3(1.0f))->AddComponent<TNT>();
    barrel->baseHps = 1.0f;
    // The hit below takes exactly what is left, 1 - 1 = 0, so one call is enough to explode the
    // barrel.
    barrel->SetHps(1.0f);
    barrel->TakeDamage(1.0f);
    EXPECT_TRUE(barrel->hasExploded());

    GameObject* post = kvtest::MakeBox("Lever", glm::vec3(0.0f), glm::vec3(1.0f));
    ObstacleInteractif* lever = post->AddComponent<ObstacleInteractif>();
    lever->type = ObstacleInteractif::LowerWalls;
    lever->obst.emplace_back(GameObject::Create("Wall"));
    GameObject* thrown =
        kvtest::MakeBox("Thrown", glm::vec3(0.0f, 1.2f, 0.0f), glm::vec3(0.5f), BodyKind::Dynamic);
    thrown->SetTag("Killer");
    thrown->GetComponent<Rigidbody>()->SetVelocity(glm::vec3(0.0f, -5.0f, 0.0f));
    // The contact comes from the simulation, so the wait is in frames: it ends when the lever
    // reports its activation and gives up after 100.
    EXPECT_TRUE(FramesUntil([lever] { return lever->hasActivated; }, 100));

    Samurai* samurai =
        kvtest::MakeCapsule("Samurai", glm::vec3(-10.0f, 1.0f, 0.0f), 0.5f, 2.0f, BodyKind::Kinematic)
            ->AddComponent<Samurai>();
    samurai->baseHps = 3.0f;
    samurai->SetHps(3.0f);
    // This contact is filled in by hand and passed straight to the handler. The blade stands at x
    // = -20, ten units from the samurai, so the simulation adds no hit of its own and the loss is
    // one point, 3 to 2.
    Collision contact;
    contact.collider =
        kvtest::MakeSphere("Blade", glm::vec3(-20.0f, 0.0f, 0.0f), 0.2f)->GetComponent<Collider>();
    contact.collider->gameObject()->SetTag("Killer");
    contact.gameObject = contact.collider->gameObject();
    contact.transform = contact.collider->transform();
    samurai->OnCollisionEnter(contact);
    EXPECT_FLOAT_EQ(samurai->hps(), 2.0f);

    // A sound that starts a few frames late would still reach the recorder before the count is
    // read.
    Frames(5);
    EXPECT_EQ(Played(), 0u);
}

}  // namespace
