/*
 * Tests an ability that fills the active phase with copies of its caster and removes them when the
 * cooldown begins. The fixture builds ground, a settled caster and detached effect and sound
 * templates, whose copies are then counted by name. Some tests call the ability directly, others
 * go through the holder so that its timers end the phase. Effects and sounds expire after a while,
 * so tests wait before counting a new batch.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "game/abilities/CloneAbility.h"
#include "tests/game/abilities/AbilityTest.h"

using namespace engine;

namespace {

class CloneAbilityTest : public kvtest::AbilityTest {
protected:
    void SetUp() override {
        AbilityTest::SetUp();
        clones = MakeAbility<CloneAbility>(5.0f, 12.0f);
        clones->fxOnCloneSpawned = FxTemplate("CloneFx");
        clones->AudioPrefab = Template("CloneSound");
        Ground(-20.0f, 400.0f, 0.0f, 60.0f);
        c = Spawn();
        Frames(5);
        // Set after the caster has settled, so that the clones' speeds can be compared with a
        // known value.
        c->runSpeed = 20.0f;
        holder = Hold(c, clones);
    }
    // Copies adds another "(Clone)" to the name, so this counts copies of an object that is itself
    // called Ninja(Clone) and leaves the caster out.
    int Clones() const { return Copies("Ninja(Clone)"); }

    CloneAbility* clones = nullptr;
    Character* c = nullptr;
    AbilityHolder* holder = nullptr;
};

TEST_F(CloneAbilityTest, TheWholePartOfTheCountGivesTheClones) {
    struct Case {
        float nbClones;
        int made;
    };
    for (const Case& k : {Case{2.7f, 2}, Case{0.9f, 0}, Case{1.0f, 1}}) {
        SCOPED_TRACE(k.nbClones);
        clones->nbClones = k.nbClones;
        clones->UseAbility(c);
        EXPECT_EQ(static_cast<int>(clones->clones().size()), k.made);
        EXPECT_EQ(Copies("CloneSound"), k.made) << "a sound per clone made";
        EXPECT_EQ(Copies("CloneFx"), k.made);
        // No holder is involved, so the test calls the cooldown hook itself to remove the clones.
        // The wait then lets sounds and effects expire, or the next case would count them too.
        clones->OnEnterCooldown();
        Seconds(3.1f);
    }
}

TEST_F(CloneAbilityTest, ClonesStandAroundAndAboveTheCasterAndRunFaster) {
    // A fixed seed makes the random placement the same on each run.
    Random::InitState(7);
    clones->nbClones = 3.0f;
    clones->UseAbility(c);
    ASSERT_EQ(clones->clones().size(), 3u);
    const glm::vec3 at = c->transform()->position();
    for (const Ref<Character>& clone : clones->clones()) {
        ASSERT_TRUE(clone);
        EXPECT_NE(clone.get(), c);
        const glm::vec3 p = clone->transform()->position();
        EXPECT_GE(p.y, at.y) << "never below the caster";
        EXPECT_LE(glm::distance(p, at), 15.0f + 1e-3f);
        EXPECT_EQ(clone->transform()->parent(), MapTransform());
        // The dot product of two unit quaternions is the cosine of half the angle between them.
        // The absolute value is needed because q and -q are the same rotation, and the limit of 1
        // keeps rounding from making acos return NaN.
        const float dot = std::fabs(glm::dot(clone->transform()->rotation(), c->transform()->rotation()));
        EXPECT_LE(glm::degrees(2.0f * std::acos(std::min(1.0f, dot))), 10.0f + 1e-2f)
            << "turned by 10 degrees at most";
        EXPECT_FLOAT_EQ(clone->speedBase, 20.0f) << "the caster's speed at the copy";
        // Clones run at one and a half times the caster's speed, 20 * 1.5 = 30.
        EXPECT_FLOAT_EQ(clone->runSpeed, 30.0f);
    }
}

TEST_F(CloneAbilityTest, TheCooldownRemovesEveryCloneWithAnEffectEach) {
    clones->nbClones = 3.0f;
    holder->UseAbility();
    Seconds(2.1f);  // the spawn effects are gone
    EXPECT_EQ(Copies("CloneFx"), 0);
    EXPECT_EQ(Clones(), 3);
    ASSERT_TRUE(
        FramesUntil([&] { return holder->abilityState == AbilityHolder::AbilityState::InCooldown; }, 200));
    // The list is already empty in the frame that starts the cooldown, while the objects are
    // counted one frame later.
    EXPECT_TRUE(clones->clones().empty());
    EXPECT_EQ(Copies("CloneFx"), 3);
    EXPECT_NEAR(holder->cooldownTimer(), 12.0f, 1e-4f) << "the cooldown starts normally";
    Frame();
    EXPECT_EQ(Clones(), 0);
    EXPECT_EQ(c->gameObject()->activeSelf(), true);
}

TEST_F(CloneAbilityTest, AKilledCloneLeavesTheListAndTheCooldownRemovesOnlyTheOthers) {
    clones->nbClones = 3.0f;
    holder->UseAbility();
    Seconds(2.1f);
    // The pointer is taken before the kill because the list shrinks, and index 1 would then mean
    // another clone.
    Character* victim = clones->clones()[1].get();
    victim->Kill();
    EXPECT_EQ(clones->clones().size(), 2u);
    EXPECT_EQ(Copies("CloneFx"), 1);
    Frame();
    EXPECT_EQ(Clones(), 2);
    EXPECT_EQ(game->state(), Game::States::Home) << "a clone's death is not the player's";

    ASSERT_TRUE(
        FramesUntil([&] { return holder->abilityState == AbilityHolder::AbilityState::InCooldown; }, 200));
    // The victim's effect has expired during the wait, so these two come from the clones removed
    // now.
    EXPECT_EQ(Copies("CloneFx"), 2) << "one effect per remaining clone";
    Frame();
    EXPECT_EQ(Clones(), 0);
}

}  // namespace
