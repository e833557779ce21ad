/*
 * Drives a samurai through hits and death and checks hit points, events, layer, weapons, sounds
 * and haptics. Most hits are contacts built by hand and passed straight to the collision handler,
 * so no physics step is needed; one test lets a real sphere fall instead. The fixture counts kills
 * through both the samurai's own event and the static one. Frame counts between hits matter,
 * because both the invincibility window and the sound interval run on game time.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/sdk/Haptics.h"
#include "game/enemies/Samurai.h"
#include "support/CharacterTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

constexpr int kSamuraiLayer = 9;
constexpr int kDeadLayer = 10;

// Each test builds its own samurai through MakeSamurai, and the counters below start at zero for
// each test because the framework creates a new fixture object every time.
class SamuraiTest : public kvtest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // This event is static, so the counter sees the death of whichever samurai dies. The event
        // on the samurai itself is hooked up in MakeSamurai.
        Samurai::onSamuraiKilled.Add([this](Samurai*) { ++samuraiKills; });
    }

    /// A samurai at `position` with the sample controller, a blade and a body.
    Samurai* MakeSamurai(float hps, bool sumo = false, const glm::vec3& position = glm::vec3(0.0f)) {
        // Created detached and attached to the scene as the last step, because waking up copies
        // baseHps into the current hit points. Attaching earlier would wake the samurai before its
        // fields are set.
        GameObject* go = GameObject::CreateDetached("Samurai");
        go->SetLayer(kSamuraiLayer);
        go->transform()->SetPosition(position);
        // Kinematic, so neither gravity nor the falling star moves the samurai away from its
        // position.
        go->AddComponent<Rigidbody>()->SetIsKinematic(true);
        go->AddComponent<CapsuleCollider>()->SetCenter(glm::vec3(0.0f, 1.0f, 0.0f));
        go->AddComponent<Animator>()->SetController(Resources::Load<AnimatorController>("Animators/Samurai"));
        GameObject* blade = GameObject::CreateDetached("Katana");
        blade->transform()->SetParent(go->transform(), false);
        Samurai* samurai = go->AddComponent<Samurai>();
        samurai->baseHps = hps;
        samurai->sumo = sumo;
        samurai->weapons.emplace_back(blade->AddComponent<BoxCollider>());
        samurai->onKilled.Add([this] { ++kills; });
        go->AttachToScene(SceneManager::GetActiveScene());
        return samurai;
    }
    /// What a thrown star does to the samurai it touches.
    void Hit(Samurai* samurai, const std::string& tag = "Killer") {
        // One collider is created on first use and shared by later hits in the same test. The tag
        // is written again on each call, so an earlier "Obstacle" hit does not affect a later
        // "Killer" one.
        if (!killer) killer = GameObject::Create("Star")->AddComponent<SphereCollider>();
        killer->gameObject()->SetTag(tag);
        Collision contact;
        contact.collider = killer;
        contact.gameObject = killer->gameObject();
        contact.transform = killer->transform();
        samurai->OnCollisionEnter(contact);
    }
    /// The clips played since the last clear whose name starts with `prefix`.
    static std::vector<std::string> Clips(const std::string& prefix) {
        std::vector<std::string> names;
        // Keeps the order of play and keeps repeats, so the size of the result is the number of
        // times such a clip was played.
        for (const AudioPlayRecord& r : AudioMixer::Recorder()->played())
            if (r.clip.starts_with(prefix)) names.push_back(r.clip);
        return names;
    }
    int Haptic() const { return Haptics::Get().Count(HapticPreset::SoftImpact); }

    Collider* killer = nullptr;
    int kills = 0;
    int samuraiKills = 0;
};

TEST_F(SamuraiTest, WakeUpTakesItsHitPointsAndAnimatorSpeed) {
    GameObject* go = GameObject::CreateDetached("Samurai");
    go->AddComponent<Animator>();
    Samurai* samurai = go->AddComponent<Samurai>();
    samurai->baseHps = 3.0f;
    samurai->animSpeed = 1.5f;
    // Attaching triggers the wake-up, so the values set just above are the ones it reads.
    go->AttachToScene(SceneManager::GetActiveScene());
    EXPECT_FLOAT_EQ(samurai->hps(), 3.0f);
    EXPECT_FLOAT_EQ(samurai->animator()->speed, 1.5f);
    EXPECT_FALSE(samurai->targeted);
}

TEST_F(SamuraiTest, InsideTheInvincibilityWindowOnlyTheSoundPlays) {
    Samurai* samurai = MakeSamurai(3.0f);
    Hit(samurai);
    EXPECT_FLOAT_EQ(samurai->hps(), 2.0f);
    EXPECT_EQ(Clips("DeathMan").size(), 1u);
    Frames(2);  // 0.04 s: still invincible, past the sound's interval
    Hit(samurai);
    EXPECT_FLOAT_EQ(samurai->hps(), 2.0f);
    EXPECT_EQ(Clips("DeathMan").size(), 2u);
    // Now 0.12 s after the hit that cost a point, against 0.04 s at the ignored one. The window
    // must therefore end somewhere between the two, and a change to its length has to stay within
    // that range.
    Frames(4);
    Hit(samurai);
    EXPECT_FLOAT_EQ(samurai->hps(), 1.0f) << "the window is over";
}

TEST_F(SamuraiTest, OnlyKillerContactsCount) {
    Samurai* samurai = MakeSamurai(3.0f);
    Hit(samurai, "Obstacle");
    EXPECT_FLOAT_EQ(samurai->hps(), 3.0f);
    EXPECT_TRUE(Clips("DeathMan").empty());

    // A real contact: a star falling onto the samurai.
    GameObject* star = kvtest::MakeSphere("Star", glm::vec3(0.0f, 3.0f, 0.0f), 0.3f);
    star->SetTag("Killer");
    star->AddComponent<Rigidbody>();
    // Stops at the first lost point, so the checks below see a single contact. The limit of 100
    // frames, 2 s, turns a star that never hits into a failed check instead of an endless loop.
    for (int i = 0; i < 100 && samurai->hps() == 3.0f; ++i) Frame();
    EXPECT_FLOAT_EQ(samurai->hps(), 2.0f);
    EXPECT_EQ(Clips("DeathMan").size(), 1u);
}

TEST_F(SamuraiTest, DeathRunsInOrderAndTheContactSoundComesLast) {
    Samurai* samurai = MakeSamurai(1.0f);
    Collider* blade = samurai->weapons[0].get();
    std::vector<std::string> log;
    // The listeners assert on the state in the middle of the death, which is gone once Hit
    // returns. The log then shows that both ran, once each and in this order.
    samurai->onKilled.Add([&] {
        log.push_back("onKilled");
        EXPECT_FALSE(samurai->animator()->GetTrigger("Die")) << "before Die";
    });
    Samurai::onSamuraiKilled.Add([&](Samurai* s) {
        log.push_back("onSamuraiKilled");
        EXPECT_EQ(s, samurai);
        EXPECT_TRUE(samurai->animator()->GetTrigger("Die")) << "after Die";
        EXPECT_FLOAT_EQ(samurai->hps(), 0.0f);
        // Weapons, layer and sound are still untouched at this point, so a listener of this event
        // sees the samurai as it was before those steps.
        EXPECT_TRUE(blade->enabled()) << "weapons go off afterwards";
        EXPECT_EQ(samurai->gameObject()->layer(), kSamuraiLayer) << "the layer changes afterwards";
        EXPECT_TRUE(Clips("DeathMan").empty()) << "the sound comes last";
    });

    Hit(samurai);
    // No frame has run since the hit: the events, the haptic, the weapon switch, the layer change
    // and the sound all happen inside that one call.
    EXPECT_EQ(log, (std::vector<std::string>{"onKilled", "onSamuraiKilled"}));
    EXPECT_EQ(Haptic(), 1);
    EXPECT_FALSE(blade->enabled());
    EXPECT_EQ(samurai->gameObject()->layer(), kDeadLayer);
    EXPECT_EQ(Clips("DeathMan").size(), 1u);
    EXPECT_TRUE(samurai->gameObject()->activeSelf()) << "the body stays in the level";
    // Die is only a trigger until the animator updates; ten frames give it 0.2 s to reach the
    // state.
    Frames(10);
    EXPECT_TRUE(samurai->animator()->IsInState("Die"));
}

TEST_F(SamuraiTest, ASecondKillFiresNothing) {
    Samurai* samurai = MakeSamurai(2.0f);
    samurai->Kill();  // the fireball
    samurai->Kill();
    // Six frames are 0.12 s, past the invincibility window, so the next hit is ignored because the
    // samurai is dead and not because the window is open.
    Frames(6);
    Hit(samurai);  // touched again
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(samuraiKills, 1);
    EXPECT_EQ(Haptic(), 1);
    EXPECT_FLOAT_EQ(samurai->hps(), 0.0f);
    EXPECT_EQ(Clips("DeathMan").size(), 1u) << "a dead samurai still sounds when hit";
}

TEST_F(SamuraiTest, HitSoundsAreHitSumoOrDeathManOneToSeven) {
    for (bool sumo : {false, true}) {
        SCOPED_TRACE(sumo ? "sumo" : "foot samurai");
        // Both passes share one recorder, so without this the sumo pass would also count the clips
        // of the foot samurai.
        ClearSounds();
        Samurai* samurai = MakeSamurai(1.0f, sumo);
        // With one hit point, the first hit kills and the other 199 land on a dead samurai, which
        // must still sound. The two frames between hits take it past the sound's minimum interval,
        // so no clip is dropped and the count reaches 200.
        for (int i = 0; i < 200; ++i) {
            Hit(samurai);
            Frames(2);
        }
        const std::vector<std::string> deathMan = Clips("DeathMan");
        const std::vector<std::string> hitSumo = Clips("HitSumo");
        if (sumo) {
            EXPECT_TRUE(deathMan.empty());
            EXPECT_EQ(hitSumo.size(), 200u);
            continue;
        }
        EXPECT_TRUE(hitSumo.empty());
        ASSERT_EQ(deathMan.size(), 200u);
        // Needs many hits to be reliable: with an even random choice of seven clips, the chance
        // that 200 draws miss one of them is far below one in a billion.
        std::set<std::string> seen(deathMan.begin(), deathMan.end());
        std::set<std::string> all;
        for (int n = 1; n <= 7; ++n) all.insert("DeathMan" + std::to_string(n));
        EXPECT_EQ(seen, all) << "every number from 1 to 7 and no other";
    }
}

TEST_F(SamuraiTest, KillWithoutTheDeadLayerKeepsTheLayerAndSaysSo) {
    // Removing the name makes the lookup of the dead layer fail. The kill must still go through
    // and be announced, with the samurai left on its old layer.
    LayerMask::SetLayerName(kDeadLayer, "");
    Samurai* samurai = MakeSamurai(1.0f);
    samurai->Kill();
    EXPECT_EQ(samurai->gameObject()->layer(), kSamuraiLayer);
    EXPECT_EQ(samuraiKills, 1);
}

}  // namespace
