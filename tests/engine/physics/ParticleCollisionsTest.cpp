/*
 * Shoots particles at a box and checks the messages both objects receive, the details of each hit,
 * the layer mask, and the bounce and lifetime loss. Build lays out the scene and starts the
 * emitter; a test then sets its collision options, emits an exact number of particles and runs
 * enough frames for them to reach the box. A recorder sits on each object, but only the box's is
 * given the emitter and so collects the hit events.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

/// Records the particle messages its object receives, and the events of the emitter for each.
class ParticleHits : public Behaviour {
public:
    std::vector<GameObject*> others;
    std::vector<ParticleCollisionEvent> events;
    // Null on the emitter's own recorder, which then fills only `others`.
    ParticleSystem* emitter = nullptr;
    void OnParticleCollision(GameObject* other) override {
        others.push_back(other);
        if (emitter) emitter->GetCollisionEvents(gameObject(), events);
    }
};

class ParticleCollisionsTest : public EngineTest {
protected:
    // A box whose near face is at z = 4.5, and an emitter at the origin shooting along +Z at 10 units/s.
    void Build(const char* boxLayer) {
        box = MakeBox("box", {0, 0, 5}, {4, 4, 1});
        box->SetLayer(LayerMask::NameToLayer(boxLayer));
        boxHits = box->AddComponent<ParticleHits>();
        GameObject* go = GameObject::Create("emitter");
        particles = go->AddComponent<ParticleSystem>();
        particles->playOnAwake = false;
        particles->shape = ParticleShape::None;
        particles->startSpeed = 10.0f;
        particles->startLifetime = 2.0f;
        // With no continuous emission, only Emit makes particles, so the tests can expect exact
        // counts.
        particles->rateOverTime = 0.0f;
        particles->collisionEnabled = true;
        emitterHits = go->AddComponent<ParticleHits>();
        boxHits->emitter = particles;
        particles->Play();
    }
    GameObject* box = nullptr;
    ParticleHits* boxHits = nullptr;
    ParticleHits* emitterHits = nullptr;
    ParticleSystem* particles = nullptr;
};

TEST_F(ParticleCollisionsTest, AParticleStreamHittingABoxReachesBothSidesWithItsIntersections) {
    Build("Prop");
    particles->collisionLifetimeLoss = 1.0f;
    particles->Emit(3);
    // A frame is 0.02 s, so a particle moves 0.2 a frame and needs 4.5 / 0.2 = 22.5 frames to
    // reach the face; 30 leave some room.
    Frames(30);
    EXPECT_EQ(emitterHits->others, std::vector<GameObject*>{box}) << "one message per object and step";
    EXPECT_EQ(boxHits->others, std::vector<GameObject*>{particles->gameObject()});
    // The three particles arrive in the same step: one message, but an event for each particle.
    ASSERT_EQ(boxHits->events.size(), 3u);
    for (const ParticleCollisionEvent& e : boxHits->events) {
        EXPECT_NEAR(e.intersection.z, 4.5f, 1e-3f);
        EXPECT_NEAR(e.normal.z, -1.0f, 1e-3f);
        // The event holds the velocity of arrival, not the one after the bounce.
        EXPECT_NEAR(e.velocity.z, 10.0f, 1e-3f);
        EXPECT_EQ(e.colliderComponent.get(), box->GetComponent<Collider>());
    }
    EXPECT_EQ(particles->particleCount(), 0) << "a full lifetime loss kills the particles";
}

TEST_F(ParticleCollisionsTest, ALayerOutsideTheMaskLetsTheParticlesThrough) {
    Build("Prop");
    particles->collidesWith = LayerMask::GetMask({"Default", "Player"});
    particles->collisionLifetimeLoss = 1.0f;
    particles->Emit(1);
    // 80 frames are 1.6 s, within the 2 s lifetime, so the particle is still alive well past the
    // box's far face at z = 5.5.
    Frames(80);
    EXPECT_TRUE(emitterHits->others.empty());
    EXPECT_TRUE(boxHits->others.empty());
    ASSERT_EQ(particles->particleCount(), 1);
    EXPECT_GT(particles->particles()[0].position.z, 7.0f);
}

TEST_F(ParticleCollisionsTest, AHitTakesItsShareOfTheLifetimeAndBouncesBack) {
    Build("Default");
    particles->collisionLifetimeLoss = 0.25f;
    particles->collisionBounce = 0.5f;
    particles->Emit(1);
    // The hit falls in the 23rd frame, which leaves time to move back but not to hit again.
    Frames(25);
    ASSERT_EQ(boxHits->events.size(), 1u);
    ASSERT_EQ(particles->particleCount(), 1);
    const Particle& p = particles->particles()[0];
    // The speed of 10 is turned round and scaled by the bounce of 0.5.
    EXPECT_NEAR(p.velocity.z, -5.0f, 1e-3f);
    EXPECT_LT(p.position.z, 4.5f);
    // 0.5 s lived plus a quarter of the 2 s lifetime gives an age of 1.0, so the particle survives
    // the hit.
    EXPECT_NEAR(p.age, 25 * 0.02f + 0.25f * 2.0f, 1e-3f);
}

}  // namespace
