/*
 * Drives an ability holder through its ready, active and cooldown states and checks timers, hooks
 * and use counts. The fixture gives the holder an ability that records its hooks, and a listener
 * counts the uses the holder reports. Tests set the phase times first, then use the ability and
 * step frames of a chosen length, because a phase changes only when a frame finds its timer used
 * up. The table of phase cases writes that progress as one letter per frame, and the remaining
 * tests cover refused uses, the halved cooldown, hidden objects and a holder without an ability.
 */
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "game/abilities/AbilityHolder.h"
#include "game/abilities/AnAbilitySO.h"
#include "game/player/Player.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using State = AbilityHolder::AbilityState;

// Logs its hooks with the holder's timers as they are when the hook runs.
class RecordingAbility : public AnAbilitySO {
public:
    std::vector<std::string> log;
    // Must be set before a cooldown can start, because the cooldown hook reads the timer through
    // it.
    AbilityHolder* holder = nullptr;
    int uses = 0;

    void UseAbility(Character*) override {
        ++uses;
        log.push_back("use");
    }
    void OnEnterCooldown() override { log.push_back("cooldown@" + std::to_string(holder->cooldownTimer())); }
    void OnAbilityReady() override { log.push_back("ready"); }
};

char Letter(State s) {
    switch (s) {
        case State::Active:
            return 'A';
        case State::InCooldown:
            return 'C';
        case State::Ready:
            return 'R';
    }
    // Reached only by a value outside the three states. It shows up as a mismatch in the expected
    // string.
    return '?';
}

class AbilityHolderTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ability = std::make_unique<RecordingAbility>();
        GameObject* go = GameObject::Create("Character");
        holder = go->AddComponent<AbilityHolder>();
        // The holder gets a raw pointer and the fixture keeps ownership. The ability points back
        // at the holder, so both links are made here before any test can use it.
        holder->ability = ability.get();
        ability->holder = holder;
        holder->onAbilityUsed.Add([this] { ++used; });
    }
    // Sets the global player that the holder consults for the half cooldown. The flag counts at
    // the moment a cooldown starts, so this has to be called before the use.
    void UsePlayer(bool halfCd) {
        GameObject* go = GameObject::Create("Player");
        Player* p = go->AddComponent<Player>();
        p->hasHalfCd = halfCd;
        KVBehaviour::PLAYER = p;
    }
    // The state after the use and after each of `frames` frames, as letters.
    std::string UseAndRun(int frames, float dt) {
        holder->UseAbility();
        // The state right after the use comes first, so the result has one letter more than there
        // are frames.
        std::string out(1, Letter(holder->abilityState));
        for (int i = 0; i < frames; ++i) {
            Frame(dt);
            out += Letter(holder->abilityState);
        }
        return out;
    }

    std::unique_ptr<RecordingAbility> ability;
    AbilityHolder* holder = nullptr;
    int used = 0;
};

TEST_F(AbilityHolderTest, StartsReady) {
    EXPECT_EQ(holder->abilityState, State::Ready);
    Frames(3);
    EXPECT_EQ(holder->abilityState, State::Ready);
    EXPECT_TRUE(ability->log.empty());
}

struct PhaseCase {
    // Also becomes the end of the generated test name, so it must be unique in the table and made
    // of letters, digits or underscores.
    const char* name;
    float activeTime;
    float cooldownTime;
    bool halfCd;
    // State after the use, then after each frame of 0.25 s.
    const char* states;
    // The complete hook log in order. The timer is printed with six decimals because
    // std::to_string writes floats that way.
    std::vector<std::string> hooks;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside PhaseCase. It
// makes a failure show the case's name instead of raw bytes.
void PrintTo(const PhaseCase& c, std::ostream* os) {
    *os << c.name;
}

class AbilityHolderPhases : public AbilityHolderTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(AbilityHolderPhases, FrameByFrame) {
    const PhaseCase& c = GetParam();
    UsePlayer(c.halfCd);
    ability->activeTime = c.activeTime;
    ability->cooldownTime = c.cooldownTime;
    const std::string expected = c.states;
    // The first letter needs no frame, hence the minus one. For a cooldown of 1.0 the timer reads
    // 0.75, 0.5, 0.25 and 0 after four frames, all still C, and the fifth frame turns it to R.
    // With the letter for the use itself, that is CCCCC before the first R.
    EXPECT_EQ(UseAndRun(static_cast<int>(expected.size()) - 1, 0.25f), expected);
    EXPECT_EQ(ability->log, c.hooks);
    EXPECT_EQ(used, 1);
}

// The hook of the cooldown runs before its timer is written, so it sees the old timer (0 here).
INSTANTIATE_TEST_SUITE_P(
    Table, AbilityHolderPhases,
    ::testing::Values(
        PhaseCase{"NoPhases", 0.0f, 0.0f, false, "RRR", {"use"}},
        PhaseCase{"CooldownOnly", 0.0f, 1.0f, false, "CCCCCRR", {"use", "cooldown@0.000000", "ready"}},
        PhaseCase{"CooldownOnlyHalved", 0.0f, 1.0f, true, "CCCRR", {"use", "cooldown@0.000000", "ready"}},
        // Each phase ends on the first frame that finds its timer at 0: one frame after it got there.
        PhaseCase{
            "ActiveThenCooldown", 0.5f, 1.0f, false, "AAACCCCCRR", {"use", "cooldown@0.000000", "ready"}},
        PhaseCase{
            "ActiveThenCooldownHalved", 0.5f, 1.0f, true, "AAACCCRR", {"use", "cooldown@0.000000", "ready"}},
        // An active phase without a cooldown spends one frame cooling down.
        PhaseCase{
            "ActiveWithoutCooldown", 0.5f, 0.0f, false, "AAACRR", {"use", "cooldown@0.000000", "ready"}},
        PhaseCase{"NegativeTimesActLikeZero", -1.0f, -1.0f, true, "RR", {"use"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AbilityHolderTest, TimersCountDownInScaledTimeAndMayEndBelowZero) {
    ability->activeTime = 0.5f;
    ability->cooldownTime = 0.3f;
    holder->UseAbility();
    EXPECT_FLOAT_EQ(holder->activeTimer, 0.5f);
    // The timer goes from 0.5 to 0.3 to 0.1. The third frame takes it to -0.1 without ending the
    // phase, and only the fourth frame sees it used up.
    Frames(2, 0.2f);
    EXPECT_FLOAT_EQ(holder->activeTimer, 0.1f);
    Frame(0.2f);
    EXPECT_FLOAT_EQ(holder->activeTimer, -0.1f);
    EXPECT_EQ(holder->abilityState, State::Active);
    Frame(0.2f);
    EXPECT_EQ(holder->abilityState, State::InCooldown);
    // The cooldown starts at its full 0.3: the 0.1 by which the active phase overran is not taken
    // off, nor is the frame that made the change.
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), 0.3f);
    Frames(2, 0.2f);
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), -0.1f);
}

TEST_F(AbilityHolderTest, UseOutsideReadyChangesNothing) {
    ability->activeTime = 1.0f;
    ability->cooldownTime = 1.0f;
    holder->UseAbility();
    Frame(0.25f);
    holder->UseAbility();
    EXPECT_EQ(holder->abilityState, State::Active);
    EXPECT_FLOAT_EQ(holder->activeTimer, 0.75f);
    // From 0.75 three frames bring the active timer to 0, the fourth starts the cooldown at 1.0
    // and the fifth leaves 0.75, so the next use arrives in the middle of a cooldown.
    Frames(5, 0.25f);
    ASSERT_EQ(holder->abilityState, State::InCooldown);
    const float left = holder->cooldownTimer();
    holder->UseAbility();
    EXPECT_EQ(holder->abilityState, State::InCooldown);
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), left);
    // Both counters matter: the refused uses must neither run the ability nor notify the
    // listeners.
    EXPECT_EQ(ability->uses, 1);
    EXPECT_EQ(used, 1);
}

TEST_F(AbilityHolderTest, WithoutPhasesEveryPressUsesTheAbility) {
    // No frame passes between the uses, so the holder must be ready again as soon as each call
    // returns.
    for (int i = 0; i < 3; ++i) holder->UseAbility();
    EXPECT_EQ(ability->uses, 3);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(holder->abilityState, State::Ready);
}

TEST_F(AbilityHolderTest, HalfCooldownAppliesWhenACooldownStarts) {
    UsePlayer(true);
    ability->cooldownTime = 10.0f;
    holder->UseAbility();
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), 5.0f);

    // Switched on during a running cooldown, the perk does not shorten it.
    KVBehaviour::PLAYER->hasHalfCd = false;
    // The halved 5 seconds need 20 frames to reach 0 and one more to become ready, and 5.5 seconds
    // give 22. Had clearing the flag restored the full 10 seconds, the holder would still be
    // cooling down here.
    Seconds(5.5f, 0.25f);
    ASSERT_EQ(holder->abilityState, State::Ready);
    holder->UseAbility();
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), 10.0f);
    KVBehaviour::PLAYER->hasHalfCd = true;
    Frame(0.25f);
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), 9.75f);
}

TEST_F(AbilityHolderTest, WithoutAPlayerTheCooldownIsWhole) {
    // The timer is written directly, with no use and no player set up by the test, so the value
    // must be stored unhalved.
    holder->SetCooldownTimer(4.0f);
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), 4.0f);
}

TEST_F(AbilityHolderTest, HiddenObjectPausesTheCountdown) {
    ability->cooldownTime = 1.0f;
    holder->UseAbility();
    holder->gameObject()->SetActive(false);
    // These frames add up to 2.5 seconds, more than the whole cooldown, so a timer that kept
    // running would be clearly visible.
    Frames(10, 0.25f);
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), 1.0f);
    holder->gameObject()->SetActive(true);
    Frame(0.25f);
    EXPECT_FLOAT_EQ(holder->cooldownTimer(), 0.75f);
}

TEST_F(AbilityHolderTest, WritingTheStateRunsNoHook) {
    // The state is a plain writable value. The ready and cooldown hooks belong to the holder's own
    // transitions, so code that assigns the state must not count on them.
    holder->abilityState = State::InCooldown;
    holder->abilityState = State::Ready;
    EXPECT_TRUE(ability->log.empty());
}

TEST_F(AbilityHolderTest, HolderWithoutAbilityIgnoresUse) {
    holder->ability = nullptr;
    holder->UseAbility();
    // The frame checks that the update also copes with a null ability, not just the use.
    Frame();
    EXPECT_EQ(used, 0);
    EXPECT_EQ(holder->abilityState, State::Ready);
}

}  // namespace
