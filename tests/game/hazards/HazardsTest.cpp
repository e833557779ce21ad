/*
 * Builds barrels, crates, samurai, damage zones and particle emitters by hand, sets them off, and
 * checks what they break, hurt, spawn or leave alone. The fixture supplies the props with known
 * hit points and sizes; a test places them at chosen distances, steps the engine, triggers the
 * hazard through a direct call or a physics contact, and steps again before looking at the result.
 * Blasts and bursts are found among the children of the game's map, so a test that counts them
 * must first know what is already there. Objects that a hazard destroys are watched through Ref
 * handles, not raw pointers.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"
#include "game/enemies/Samurai.h"
#include "game/flow/Game.h"
#include "game/hazards/AreaDamage.h"
#include "game/hazards/Box.h"
#include "game/hazards/DamagingParticle.h"
#include "game/hazards/ExplosionDamage.h"
#include "game/hazards/TNT.h"
#include "game/hazards/WaveDamageEffect.h"
#include "game/maps/Map.h"
#include "game/obstacles/ObstacleInteractif.h"
#include "support/CharacterTest.h"

using namespace engine;
using kvtest::BodyKind;

namespace {

// Prop builders shared by the tests below. They set hit points explicitly, so the damage
// arithmetic in a test does not depend on the components' defaults.
class HazardsTest : public kvtest::CharacterTest {
protected:
    /// The explosion template: a blast of radius 5 (detached, as a template is).
    GameObject* ExplosionTemplate() {
        // One template serves all the barrels of a test; later calls return the one already built.
        if (_explosion) return _explosion.get();
        GameObject* fx = GameObject::CreateDetached("Explosion");
        fx->AddComponent<ExplosionDamage>();
        _explosion = fx;
        return fx;
    }
    // A barrel with a single hit point, one unit wide, so at y = 0.5 it rests on y = 0. Tests that
    // need a tougher barrel raise baseHps and the current hit points together, as here.
    TNT* MakeTNT(const glm::vec3& position) {
        GameObject* go = kvtest::MakeBox("TNT", position, glm::vec3(1.0f));
        TNT* tnt = go->AddComponent<TNT>();
        tnt->baseHps = 1.0f;
        tnt->SetHps(1.0f);
        tnt->_explosionFx = ExplosionTemplate();
        return tnt;
    }
    /// A crate with three pieces, each with a body (its pieces start inactive).
    ::Box* MakeCrate(const glm::vec3& position) {
        GameObject* go = kvtest::MakeBox("Crate", position, glm::vec3(1.0f));
        ::Box* box = go->AddComponent<::Box>();
        GameObject* pieces = GameObject::Create("Pieces");
        pieces->transform()->SetParent(go->transform(), false);
        for (int i = 0; i < 3; ++i) {
            GameObject* piece = GameObject::Create("Piece" + std::to_string(i));
            piece->transform()->SetParent(pieces->transform(), false);
            // The pieces sit at x = -0.3, 0 and 0.3. With a radius of 0.2 the neighbours overlap
            // by 0.1, so they are already in contact when they are switched on.
            piece->transform()->SetLocalPosition(glm::vec3(0.3f * static_cast<float>(i - 1), 0.0f, 0.0f));
            piece->AddComponent<SphereCollider>()->SetRadius(0.2f);
            piece->AddComponent<Rigidbody>();
        }
        // Switched off last, once the pieces are complete; Breaking() is what switches them on.
        pieces->SetActive(false);
        box->fractures = pieces;
        return box;
    }
    /// The explosions created under the map so far.
    int Explosions() const {
        // Counts direct children of the map that exist now, so an explosion that has been
        // destroyed no longer counts. rfind from position 0 can match only at the start of the
        // name, which lets a copy with a suffix count too.
        int n = 0;
        for (Transform* child : game->map->transform()->children())
            if (child->gameObject()->name().rfind("Explosion", 0) == 0) ++n;
        return n;
    }
    // Three hit points tell a kill from a plain hit: one point of damage leaves 2, a kill leaves
    // none.
    Samurai* MakeSamurai(const glm::vec3& position) {
        GameObject* go = kvtest::MakeCapsule("Samurai", position, 0.5f, 2.0f, BodyKind::Kinematic);
        Samurai* samurai = go->AddComponent<Samurai>();
        samurai->baseHps = 3.0f;
        samurai->SetHps(3.0f);
        return samurai;
    }

    // The handle tests false once its object is destroyed, in which case ExplosionTemplate()
    // builds a new one.
    Ref<GameObject> _explosion;
};

TEST_F(HazardsTest, AKilledBarrelSetsOffTheBarrelsInItsBlast) {
    TNT* first = MakeTNT(glm::vec3(0.0f, 0.5f, 20.0f));
    TNT* second = MakeTNT(glm::vec3(3.0f, 0.5f, 20.0f));
    // With a blast radius of 5, the second barrel is 3 units from the first and goes off; this one
    // is 30 from the first and 27 from the second, out of reach of both.
    TNT* far = MakeTNT(glm::vec3(30.0f, 0.5f, 20.0f));
    Frame();
    ClearSounds();
    first->Kill();
    // Checked before any frame runs: Kill() explodes and hides the barrel within the call, while
    // the chain to the second barrel is given three frames.
    EXPECT_TRUE(first->hasExploded());
    EXPECT_FALSE(first->gameObject()->activeSelf());
    Frames(3);
    EXPECT_TRUE(second->hasExploded()) << "killed through IDamageable by the first blast";
    EXPECT_FALSE(far->hasExploded());
    EXPECT_EQ(Explosions(), 2);
    EXPECT_EQ(Played("Explosion"), 1) << "the second blast follows within the sound's 0.03 s throttle";
}

TEST_F(HazardsTest, TwoKillerHitsInOneStepGiveOneExplosion) {
    TNT* tnt = MakeTNT(glm::vec3(0.0f, 0.5f, 20.0f));
    Frame();
    ClearSounds();
    // Each killer spans 0.4 to 1.2 on its side and the barrel reaches 0.5, so both overlap it by
    // 0.1 from the start and hit in the same step. They are 0.8 apart and do not touch each other.
    for (float x : {-0.8f, 0.8f}) {
        GameObject* killer =
            kvtest::MakeBox("Killer", glm::vec3(x, 0.5f, 20.0f), glm::vec3(0.8f), BodyKind::Dynamic);
        killer->SetTag("Killer");
        // There is no ground in this test; with gravity the killers would drop away from the
        // barrel.
        killer->GetComponent<Rigidbody>()->SetUseGravity(false);
    }
    Frames(3);
    EXPECT_TRUE(tnt->hasExploded());
    EXPECT_EQ(Explosions(), 1);
    EXPECT_EQ(Played("Explosion"), 1);
}

// Runs the 12 ordered pairs of the four ways to set off a barrel. Order matters, because either
// path may be the one that finds the barrel already exploded.
TEST_F(HazardsTest, ABarrelSetOffByTwoPathsInOneFrameExplodesOnce) {
    struct Path {
        const char* name;
        void (*apply)(TNT* tnt, GameObject* killer);
    };
    const Path paths[] = {
        {"a killing hit", [](TNT* tnt, GameObject*) { tnt->TakeDamage(5.0f); }},
        {"a kill", [](TNT* tnt, GameObject*) { tnt->Kill(); }},
        {"a killer's particle",
         [](TNT* tnt, GameObject* killer) { static_cast<Component*>(tnt)->OnParticleCollision(killer); }},
        {"a fireball", [](TNT* tnt, GameObject*) { tnt->Explode(); }},
    };
    GameObject* killer = GameObject::Create("Killer");
    killer->SetTag("Killer");
    float x = -40.0f;
    for (const Path& first : paths) {
        for (const Path& second : paths) {
            if (&first == &second) continue;
            SCOPED_TRACE(std::string(first.name) + ", then " + second.name);
            // x grows before it is used, so the barrels stand at -28, -16 and so on up to 104.
            // Twelve units between them keeps a blast of radius 5 from reaching a neighbour's
            // place.
            TNT* tnt = MakeTNT(glm::vec3(x += 12.0f, 0.5f, 20.0f));
            Frame();
            const int before = Explosions();
            first.apply(tnt, killer);
            // No frame runs between the two calls, so the second meets a barrel that went off in
            // this very frame.
            second.apply(tnt, killer);
            EXPECT_TRUE(tnt->hasExploded());
            EXPECT_FALSE(tnt->gameObject()->activeSelf());
            EXPECT_EQ(Explosions(), before + 1);
            Frames(3);
            // Clears everything under the map, not just the explosion, so leftovers do not carry
            // over into the next pair.
            for (Transform* child : game->map->transform()->children())
                GameObject::Destroy(child->gameObject());
            Frame();
        }
    }
}

TEST_F(HazardsTest, ABlastKillsADamageableWithSeveralHitPoints) {
    Samurai* samurai = MakeSamurai(glm::vec3(1.5f, 1.0f, 40.0f));
    TNT* barrel = MakeTNT(glm::vec3(-1.5f, 0.5f, 40.0f));
    // Overrides the single hit point from MakeTNT, so a blast that took one point would leave this
    // barrel standing with 2.
    barrel->baseHps = 3.0f;
    barrel->SetHps(3.0f);
    Frame();
    ASSERT_FALSE(samurai->isDead());
    GameObject* blast = GameObject::Create("Explosion");
    // Placed before the damage component is added, so the blast never exists at the origin. The
    // samurai and the barrel stand 1.5 units to either side.
    blast->transform()->SetPosition(glm::vec3(0.0f, 0.5f, 40.0f));
    blast->AddComponent<ExplosionDamage>();
    Frames(2);
    EXPECT_TRUE(samurai->isDead()) << "a blast kills, it does not take one hit point";
    EXPECT_FALSE(samurai->isAlive());
    EXPECT_TRUE(barrel->hasExploded()) << "a barrel of three hit points goes off in it";
}

// Three crates, three causes. The blast at x = 0 reaches the crate at x = 2; the nearest face of
// the one at x = -6 is 5.5 away, beyond the radius of 5, so only the knife can break it. The third
// is 54 units off, in the runner's way.
TEST_F(HazardsTest, CratesBreakInABlastAndOnAKillerButNotOnTheCharacter) {
    Ground();
    ::Box* inBlast = MakeCrate(glm::vec3(2.0f, 0.5f, 60.0f));
    ::Box* hitByKiller = MakeCrate(glm::vec3(-6.0f, 0.5f, 60.0f));
    ::Box* touched = MakeCrate(glm::vec3(0.0f, 0.5f, 6.0f));
    Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f, 0.0f, 0.0f));
    SetState(Game::States::Playing);
    Frame();
    GameObject* blast = GameObject::Create("Explosion");
    blast->transform()->SetPosition(glm::vec3(0.0f, 0.5f, 60.0f));
    blast->AddComponent<ExplosionDamage>();
    GameObject* killer =
        kvtest::MakeBox("Knife", glm::vec3(-6.0f, 1.2f, 60.0f), glm::vec3(0.4f), BodyKind::Dynamic);
    // The tag is what makes the box a killer; its name plays no part. Its underside is at 1.0,
    // level with the crate's top, and gravity keeps it there.
    killer->SetTag("Killer");
    Frames(30);
    EXPECT_FALSE(inBlast->gameObject()->activeSelf());
    EXPECT_FALSE(hitByKiller->gameObject()->activeSelf());
    EXPECT_TRUE(touched->gameObject()->activeSelf()) << "the runner's contact";
    // Guards the check above: the crate's near face is at 5.5, so a runner that never got close
    // would leave it whole for the wrong reason.
    EXPECT_GT(runner->transform()->position().z, 4.5f) << "it ran into the crate";
}

TEST_F(HazardsTest, CratePiecesFlyForASecondShrinkForTwoAndAreGone) {
    ::Box* crate = MakeCrate(glm::vec3(0.0f, 5.0f, 20.0f));
    Frame();
    // Taken before the break, so the pieces can be followed after they leave the crate.
    const Ref<GameObject> pieces = crate->fractures;
    crate->Breaking();
    EXPECT_FALSE(crate->gameObject()->activeSelf());
    ASSERT_TRUE(pieces->activeSelf());
    // They have to change parent, since children of the crate would go inactive along with it.
    EXPECT_EQ(pieces->transform()->parent(), game->map->transform());
    std::vector<Ref<GameObject>> each;
    for (Rigidbody* body : pieces->GetComponentsInChildren<Rigidbody>())
        each.emplace_back(body->gameObject());
    ASSERT_EQ(each.size(), 3u);
    // The checks fall at 0.9, 2.0 and 3.1 s: just before the shrink starts at 1 s, half-way
    // through it, and just after its end at 3 s. Changing one wait shifts the later ones.
    Seconds(0.9f);
    EXPECT_FLOAT_EQ(each[0]->transform()->localScale().x, 1.0f) << "still flying";
    EXPECT_GT(glm::length(each[0]->GetComponent<Rigidbody>()->velocity()), 0.5f);
    Seconds(1.1f);  // 2 s in: half-way through the shrink
    const float half = each[0]->transform()->localScale().x;
    EXPECT_LT(half, 0.9f);
    EXPECT_GT(half, 0.1f);
    Seconds(1.1f);
    for (const Ref<GameObject>& piece : each) EXPECT_FALSE(piece) << "destroyed after 3 s";
}

TEST_F(HazardsTest, AnAreaEnteredTwiceWithinATenthOfASecondHurtsOnce) {
    Ground();
    Character* runner = Spawn("Characters/Ninja", glm::vec3(0.0f, 0.0f, 0.0f));
    const float before = runner->hps();
    // The zones are 0.4 thick and span 7.8 to 8.2 and 8.3 to 8.7. At a run of 25 units/s the half
    // unit between them takes 0.02 s, well inside the tenth of a second.
    for (float z : {8.0f, 8.5f}) {  // two zones crossed within the same instant
        GameObject* zone = kvtest::MakeBox("Spikes", glm::vec3(0.0f, 1.0f, z), glm::vec3(6.0f, 2.0f, 0.4f),
                                           BodyKind::None, true);
        AreaDamage* area = zone->AddComponent<AreaDamage>();
        area->damageAmount = 1.0f;
        area->targetLayers = LayerMask(1 << runner->gameObject()->layer());
    }
    GameObject* ignored = kvtest::MakeBox("OtherLayers", glm::vec3(0.0f, 1.0f, 2.0f),
                                          glm::vec3(6.0f, 2.0f, 0.4f), BodyKind::None, true);
    // Its 5 points differ from the 1 point of the spikes, so damage from this zone would show in
    // the final count.
    ignored->AddComponent<AreaDamage>()->damageAmount = 5.0f;  // no target layer
    SetState(Game::States::Playing);
    Seconds(1.5f);
    // Proves that the runner has passed both zones; without it, a runner stopped between them
    // would also have lost just one point.
    ASSERT_GT(runner->transform()->position().z, 10.0f);
    EXPECT_FLOAT_EQ(runner->hps(), before - 1.0f);
}

TEST_F(HazardsTest, ADamagingParticleBurstsFor2sAndEndsItsEmitterOnAWallButNotOnASamurai) {
    GameObject* burst = GameObject::CreateDetached("Burst");
    auto* burstFx = burst->AddComponent<ParticleSystem>();
    struct Case {
        const char* name;
        bool samurai;
    };
    for (const Case& c : {Case{"wall", false}, Case{"samurai", true}}) {
        SCOPED_TRACE(c.name);
        GameObject* emitterObject = GameObject::Create("Emitter");
        auto* emitter = emitterObject->AddComponent<ParticleSystem>();
        auto* damaging = emitterObject->AddComponent<DamagingParticle>();
        damaging->thisParticle = emitter;
        damaging->fxOnCollision = burstFx;
        GameObject* target = c.samurai
                                 ? MakeSamurai(glm::vec3(0.0f, 1.0f, 10.0f))->gameObject()
                                 : kvtest::MakeBox("Wall", glm::vec3(0.0f, 1.0f, 10.0f), glm::vec3(4.0f));
        const float hpsBefore = c.samurai ? target->GetComponent<Samurai>()->hps() : 0.0f;
        Frame();
        // Counted right before the hit, so that the one extra child, the last in the list, is
        // known to be the burst.
        const size_t before = game->map->transform()->children().size();
        ParticleCollisionEvent hit;
        hit.intersection = glm::vec3(0.0f, 1.0f, 8.0f);
        // Raised by hand with a known point, so the result does not hang on where particles fly.
        // It names its target, so the wall left standing from the first case does not get in the
        // way of the second.
        emitter->RaiseCollision(target, hit);
        ASSERT_EQ(game->map->transform()->children().size(), before + 1);
        const Ref<GameObject> effect(game->map->transform()->children().back()->gameObject());
        EXPECT_EQ(effect->transform()->position(), hit.intersection);
        const Ref<GameObject> emitterRef(emitterObject);
        Seconds(0.2f);
        // The wall ends the emitter within 0.2 s; the samurai leaves it running. The burst is
        // checked apart, at 2.2 s, because it has to outlive an emitter that has gone.
        EXPECT_EQ(static_cast<bool>(emitterRef), c.samurai);
        Seconds(2.0f);
        EXPECT_FALSE(effect) << "the burst lasts 2 s, whatever it hit";
        if (c.samurai) {
            EXPECT_FLOAT_EQ(target->GetComponent<Samurai>()->hps(), hpsBefore - 1.0f);
        }
    }
}

TEST_F(HazardsTest, AStreamOfDamagingParticlesActivatesALeverOnce) {
    GameObject* lever = kvtest::MakeBox("Lever", glm::vec3(0.0f, 1.0f, 10.0f), glm::vec3(1.0f));
    auto* interactive = lever->AddComponent<ObstacleInteractif>();
    GameObject* wall = kvtest::MakeBox("Wall", glm::vec3(5.0f, 2.0f, 10.0f), glm::vec3(1.0f, 4.0f, 1.0f));
    interactive->obst = {Ref<GameObject>(wall)};
    // One activation lowers the wall by dist times mul, from y = 2 to y = 1. Ten of them would
    // take it to -8, so the final height shows how many counted.
    interactive->dist = glm::vec3(0.0f, 1.0f, 0.0f);
    interactive->mul = 1;
    GameObject* emitterObject = GameObject::Create("Emitter");
    auto* emitter = emitterObject->AddComponent<ParticleSystem>();
    emitterObject->AddComponent<DamagingParticle>()->thisParticle = emitter;
    Frame();
    for (int i = 0; i < 10; ++i) {
        emitter->RaiseCollision(lever, ParticleCollisionEvent{});
        Frame();
    }
    // Gives the wall time to finish moving before its height is read.
    Seconds(3.0f);
    EXPECT_TRUE(interactive->hasActivated);
    EXPECT_NEAR(wall->transform()->position().y, 1.0f, 0.05f) << "sunk by one step, not ten";
}

// The samurai and the character stand 1.5 units to either side of the wave's centre, so distance
// cannot explain why one dies and the other does not.
TEST_F(HazardsTest, TheWaveKillsASamuraiAndIgnoresTheCharacter) {
    Ground();
    Samurai* samurai = MakeSamurai(glm::vec3(1.5f, 1.0f, 10.0f));
    Character* runner = Spawn("Characters/Ninja", glm::vec3(-1.5f, 0.0f, 10.0f));
    Frame();
    GameObject* wave = GameObject::Create("Wave");
    wave->transform()->SetPosition(glm::vec3(0.0f, 1.0f, 10.0f));
    wave->AddComponent<SphereCollider>()->SetIsTrigger(true);
    wave->AddComponent<Rigidbody>()->SetIsKinematic(true);
    wave->AddComponent<WaveDamageEffect>();
    const Ref<GameObject> waveRef(wave);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(samurai->hps(), 0.0f);
    EXPECT_TRUE(runner->isAlive());
    // Read while the wave still exists; the next wait brings the total to 1.1 s, past its life of
    // 1 s, after which only waveRef may be used.
    EXPECT_FLOAT_EQ(wave->GetComponent<SphereCollider>()->radius(), 2.0f);
    Seconds(0.6f);
    EXPECT_FALSE(waveRef) << "gone after 1 s";
}

}  // namespace
