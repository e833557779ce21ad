/*
 * Pins down how a damageable object treats hits, healing, invincibility and death, and which
 * effects go with them. The tests build barrels whose listeners write into the fixture's
 * `damageTaken` and `kills`, so those totals run over all barrels of a test. An accepted hit
 * starts an invincibility timer that runs down in scaled time, so a test must step frames before
 * the next hit can count. Sounds, haptic pulses, camera shake and the speed of the broken pieces
 * serve as evidence of the effects.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/sdk/Haptics.h"
#include "game/camera/Cam.h"
#include "game/damage/ADamageable.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

// Adds nothing, so what the tests see is the behaviour of the base class.
class Barrel : public ADamageable {};

class DamageTest : public kvtest::CharacterTest {
protected:
    Barrel* MakeBarrel(float hps) {
        // Built detached because waking up copies `baseHps` into the current hit points: the value
        // and the listeners must be set before the object joins the scene.
        GameObject* go = GameObject::CreateDetached("Barrel");
        Barrel* barrel = go->AddComponent<Barrel>();
        barrel->baseHps = hps;
        barrel->onDamageTaken.Add([this](float damage) { damageTaken.push_back(damage); });
        barrel->onKilled.Add([this] { ++kills; });
        go->AttachToScene(SceneManager::GetActiveScene());
        return barrel;
    }
    // An intact model and three pieces with bodies around the barrel's position.
    void AddBreakEffect(Barrel* barrel) {
        GameObject* intact = GameObject::Create("Intact");
        intact->transform()->SetParent(barrel->transform(), false);
        GameObject* pieces = GameObject::CreateDetached("Pieces");
        // The pieces stay inactive until a hit switches them on in place of the intact model.
        pieces->SetActive(false);
        for (float x : {-0.5f, 0.0f, 0.5f}) {
            GameObject* piece = GameObject::CreateDetached("Piece");
            piece->transform()->SetParent(pieces->transform(), false);
            // The 0.3 along z keeps even the middle piece away from the barrel's own position.
            piece->transform()->SetLocalPosition(glm::vec3(x, 0.0f, 0.3f));
            piece->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.2f));
            // Without gravity, any speed measured on a piece comes from the blast and not from
            // falling.
            piece->AddComponent<Rigidbody>()->SetUseGravity(false);
        }
        pieces->AttachToScene(SceneManager::GetActiveScene(), barrel->transform());
        barrel->itemFirstHit = intact;
        barrel->fractures = pieces;
    }
    int Haptic() const { return Haptics::Get().Count(HapticPreset::SoftImpact); }

    std::vector<float> damageTaken;
    int kills = 0;
};

TEST_F(DamageTest, AwakeStartsAliveAndVulnerable) {
    Barrel* barrel = MakeBarrel(3.0f);
    EXPECT_FLOAT_EQ(barrel->hps(), 3.0f);
    EXPECT_TRUE(barrel->isAlive());
    EXPECT_FALSE(barrel->IsInvincible());
}

TEST_F(DamageTest, SecondHitInTheSameFrameIsDropped) {
    Barrel* barrel = MakeBarrel(3.0f);
    barrel->TakeDamage(1.0f);
    // No frame has passed, so the timer still holds its full value and this hit changes neither
    // the points nor the event list.
    barrel->TakeDamage(1.0f);
    EXPECT_FLOAT_EQ(barrel->hps(), 2.0f);
    EXPECT_EQ(damageTaken, std::vector<float>{1.0f});
    EXPECT_FLOAT_EQ(barrel->invincibilityTimer(), ADamageable::INVINCIBILITY_TIME);
}

TEST_F(DamageTest, InvincibilityEndsAfterATenthOfASecondOfScaledTime) {
    Barrel* barrel = MakeBarrel(3.0f);
    barrel->TakeDamage(1.0f);
    Frames(4);
    EXPECT_TRUE(barrel->IsInvincible()) << "0.08 s later";
    // This refused hit must not restart the timer. If it did, the invincibility would last until
    // 0.18 s and the check at 0.12 s would fail.
    barrel->TakeDamage(1.0f);
    EXPECT_FLOAT_EQ(barrel->hps(), 2.0f);
    Frames(2);
    EXPECT_FALSE(barrel->IsInvincible()) << "0.12 s later";
    barrel->TakeDamage(1.0f);
    EXPECT_FLOAT_EQ(barrel->hps(), 1.0f);

    Time::SetTimeScale(0.0f);
    // At 0.02 s a frame this is 0.4 s of real time, four times the invincibility, yet no scaled
    // time passes.
    Frames(20);
    EXPECT_TRUE(barrel->IsInvincible()) << "a paused game keeps the invincibility";
    // The time scale is global, so it is put back before the test ends.
    Time::SetTimeScale(1.0f);
}

TEST_F(DamageTest, HitForExactlyTheRemainingPointsKills) {
    Barrel* barrel = MakeBarrel(2.0f);
    barrel->TakeDamage(2.0f);
    // A hit that kills raises `onKilled` instead of `onDamageTaken`.
    EXPECT_TRUE(damageTaken.empty());
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(Haptic(), 1);
    EXPECT_FALSE(barrel->isAlive());
    EXPECT_FLOAT_EQ(barrel->invincibilityTimer(), 0.1f) << "the timer is set also when the hit killed";

    // 0.2 s is enough for the timer to run out, so the next hit is dropped because the object is
    // dead, not because it is invincible.
    Frames(10);
    barrel->TakeDamage(1.0f);
    EXPECT_EQ(kills, 1) << "a dead object drops every hit";
    EXPECT_FLOAT_EQ(barrel->hps(), 0.0f);
}

TEST_F(DamageTest, ZeroDamageIsAnAcceptedHit) {
    Barrel* barrel = MakeBarrel(3.0f);
    AddBreakEffect(barrel);
    // No points are lost, but the hit still raises the event, starts the timer and breaks the
    // model.
    barrel->TakeDamage(0.0f);
    EXPECT_EQ(damageTaken, std::vector<float>{0.0f});
    EXPECT_TRUE(barrel->IsInvincible());
    EXPECT_FALSE(barrel->itemFirstHit->activeSelf());
    EXPECT_EQ(Played("BreakBarrel"), 1);
}

TEST_F(DamageTest, HealTable) {
    struct Case {
        float hps;
        float amount;
        bool overHeal;
        float expected;
    };
    // Healing does nothing at 0 points, even with over-heal. Otherwise the sum is capped at
    // `baseHps` unless over-heal is set: 9 + 5 gives 10 with the cap and 14 without.
    for (const Case& c :
         {Case{0.0f, 5.0f, false, 0.0f}, Case{0.0f, 5.0f, true, 0.0f}, Case{9.0f, 5.0f, false, 10.0f},
          Case{9.0f, 5.0f, true, 14.0f}, Case{4.0f, 2.0f, false, 6.0f}}) {
        Barrel* barrel = MakeBarrel(10.0f);
        barrel->SetHps(c.hps);
        barrel->Heal(c.amount, c.overHeal);
        EXPECT_FLOAT_EQ(barrel->hps(), c.expected)
            << c.hps << " + " << c.amount << (c.overHeal ? " over" : "");
    }
}

TEST_F(DamageTest, SetInvincibleTable) {
    struct Case {
        float current;
        float duration;
        bool overrideCurrent;
        float expected;
    };
    // Without the override the longer time wins: 0.5 against a current 2.0 leaves 2.0, and 3.0
    // against 0.2 gives 3.0. With the override the new time replaces the old even when shorter.
    for (const Case& c : {Case{2.0f, 0.5f, false, 2.0f}, Case{2.0f, 0.5f, true, 0.5f},
                          Case{0.0f, 0.5f, false, 0.5f}, Case{0.2f, 3.0f, false, 3.0f}}) {
        Barrel* barrel = MakeBarrel(3.0f);
        // Overriding here sets the starting value whatever the timer held before.
        barrel->SetInvincible(c.current, true);
        barrel->SetInvincible(c.duration, c.overrideCurrent);
        EXPECT_FLOAT_EQ(barrel->invincibilityTimer(), c.expected);
    }
}

TEST_F(DamageTest, BreakEffectRunsOnEveryAcceptedHit) {
    Barrel* barrel = MakeBarrel(3.0f);
    AddBreakEffect(barrel);
    Camera* camera = cam->kvCamera.get();

    barrel->TakeDamage(1.0f);
    EXPECT_FALSE(barrel->itemFirstHit->activeSelf());
    EXPECT_TRUE(barrel->fractures->activeSelf());
    EXPECT_EQ(Played("BreakBarrel"), 1);
    // The shake offset and the speed of the pieces are read after a frame, which gives the camera
    // and the physics their turn.
    Frame();
    EXPECT_NE(camera->shakeOffset(), glm::vec3(0.0f)) << "the camera shakes";
    std::vector<Rigidbody*> pieces = barrel->fractures->GetComponentsInChildren<Rigidbody>();
    ASSERT_EQ(pieces.size(), 3u);
    std::vector<float> firstSpeeds;
    for (Rigidbody* piece : pieces) {
        EXPECT_GT(glm::length(piece->velocity()), 0.0f) << "pushed away from the blast";
        firstSpeeds.push_back(glm::length(piece->velocity()));
    }

    // 0.3 s outlasts both the 0.1 s of invincibility and the shake, so the second hit is accepted
    // and a new offset can only come from it.
    Frames(15);
    EXPECT_EQ(camera->shakeOffset(), glm::vec3(0.0f)) << "the shake is over";
    barrel->TakeDamage(1.0f);
    EXPECT_EQ(Played("BreakBarrel"), 2) << "the second hit breaks it again";
    Frame();
    EXPECT_NE(camera->shakeOffset(), glm::vec3(0.0f));
    // The second blast acts on pieces already moving, so its push has to show as more speed, not
    // merely as some speed.
    for (size_t i = 0; i < pieces.size(); ++i)
        EXPECT_GT(glm::length(pieces[i]->velocity()), firstSpeeds[i]) << "pushed again";
    EXPECT_FLOAT_EQ(barrel->hps(), 1.0f);
}

TEST_F(DamageTest, DirectKillKeepsHitPointsAndDoesNotGuard) {
    Barrel* barrel = MakeBarrel(3.0f);
    // Called directly, Kill raises the event but leaves points and life alone, which is why the
    // barrel still counts as alive afterwards.
    barrel->Kill();
    EXPECT_EQ(kills, 1);
    EXPECT_FLOAT_EQ(barrel->hps(), 3.0f);
    EXPECT_TRUE(barrel->isAlive());
    barrel->TakeDamage(1.0f);
    EXPECT_FLOAT_EQ(barrel->hps(), 2.0f) << "a later hit is still accepted";

    // Moves the second kill to a later frame, since kills within one frame share a single haptic
    // pulse and the count would stay at 1.
    Frames(5);
    barrel->Kill();
    EXPECT_EQ(kills, 2) << "the base kill has no guard";
    EXPECT_EQ(Haptic(), 2);
}

TEST_F(DamageTest, KillsInOneFrameGiveOneHapticPulse) {
    Barrel* a = MakeBarrel(1.0f);
    Barrel* b = MakeBarrel(1.0f);
    a->TakeDamage(1.0f);
    b->TakeDamage(1.0f);
    EXPECT_EQ(kills, 2);
    // The two kills come from different barrels, so the limit on pulses is shared and not kept per
    // object.
    EXPECT_EQ(Haptic(), 1);
}

}  // namespace
