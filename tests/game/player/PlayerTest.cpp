/*
 * Tests the player from finger to character: taps become jumps, drags become yaw, and spawns,
 * revives and weapons change what hangs under the player. The fixture builds a whole small game
 * through TestWorld and keeps plain pointers into it. Input is queued on the simulated touch
 * screen and takes effect in the next frame, so the tests alternate between queuing and running
 * frames. Much of the checking is about time, which moves only as frames are run, so each wait is
 * placed just before or after a known moment.
 */
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/abilities/AbilityHolder.h"
#include "game/camera/Cam.h"
#include "game/character/Character.h"
#include "game/input/PanController.h"
#include "game/maps/Map.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "game/weapons/HandWeapon.h"
#include "game/weapons/WeaponManager.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// The game's world with the whole player: its steering, smoke effect and the sample "Characters/Ninja"
// as the selected template; a flat map (checkpoints at z 0 and 60), the Cam and every sample weapon.
// `SetUp` runs the first frame, of 1/8 s: the game is at Home, no character yet.
class PlayerTest : public kvtest::EngineTest {
protected:
    // The derived fixture clears buildInSetUp in its constructor, which GoogleTest runs before
    // SetUp. In that case nothing is built here and no frame runs.
    void SetUp() override {
        EngineTest::SetUp();
        if (buildInSetUp) {
            BuildScene();
            Frame(0.125f);
            FindCheckpoints();
        }
    }

    /// Builds and wakes the world; the first frame has not run. Called by `SetUp` unless `buildInSetUp`
    /// is false (to prepare the store first).
    void BuildScene() {
        // The parts are gathered first and woken together at the end. The pointers below are
        // copied after that, once the parts exist.
        world.WithHub()
            .WithPlayerKit()
            .WithData()
            .WithMap(kvtest::FlatMapTemplate())
            .WithCam(glm::vec3(0.0f, 1.0f, -2.0f))
            .WithWeapons()
            .Wake();
        game = world.game;
        player = world.player;
        pan = world.pan;
        cam = world.cam;
        data = world.data;
        weapons = world.weapons;
        smoke = world.smoke;
        spawnPoint = world.spawnPoint;
    }
    // Must be changed before SetUp runs, so a derived constructor is the place for it.
    bool buildInSetUp = true;

    /// Points checkpoint0/1 at the current map's checkpoints.
    void FindCheckpoints() {
        // Without a map both checkpoints keep their earlier values, null at the start.
        if (!game->map) return;
        checkpoint0 = game->map->transform()->Find("Checkpoints/Checkpoint0");
        checkpoint1 = game->map->transform()->Find("Checkpoints/Checkpoint1");
    }
    Character* SpawnSelected() { return world.SpawnSelected(); }
    /// Runs frames of `dt` until the next frame would reach game time `t`.
    void RunUntilBefore(float t, float dt) {
        while (Time::time() + dt < t - 1e-4f) Frame(dt);
    }

    // Holds the scene; the pointers below are shortcuts into it and stay null until BuildScene has
    // run.
    kvtest::TestWorld world;
    Game* game = nullptr;
    Player* player = nullptr;
    PanController* pan = nullptr;
    Cam* cam = nullptr;
    DataManager* data = nullptr;
    WeaponManager* weapons = nullptr;
    ParticleSystem* smoke = nullptr;
    Transform* spawnPoint = nullptr;
    /// The current map's checkpoints: at (0, 0, 0) and (3, 4, 60).
    Transform* checkpoint0 = nullptr;
    Transform* checkpoint1 = nullptr;
};

// Turns an angle from 0 to 360 into one around zero, so that left turns are negative: 330 gives
// -30, while 180 stays 180. Without it, a tiny turn to the left would read as almost 360.
float SignedYaw(const Transform* t) {
    float yaw = t->localEulerAngles().y;
    return yaw > 180.0f ? yaw - 360.0f : yaw;
}

// ---- Tap jump --------------------------------------------------------------------------------------

struct Tap {
    float down;  // game time the finger goes down
    float up;    // game time it is lifted
    float move;  // how far it moves meanwhile, as a share of the screen width
};

struct TapCase {
    const char* name;
    std::vector<Tap> taps;
    int jumps;
};

// GoogleTest finds this function by its name and argument type and uses it to show the case in its
// messages.
void PrintTo(const TapCase& c, std::ostream* os) {
    *os << c.name;
}

class TapJump : public PlayerTest, public ::testing::WithParamInterface<TapCase> {};

// Frames of 1/8 s keep every game time exact.
constexpr float kDt = 0.125f;

// Plays a list of taps at fixed game times and counts the jump attempts. For a tap from 1.0 to
// 1.25, frames run until 0.875, the finger goes down in the frame that ends at 1.0, one empty
// frame follows, and it lifts in the frame that ends at 1.25.
TEST_P(TapJump, Table) {
    Character* character = SpawnSelected();
    int tries = 0;
    // Counts attempts, not jumps that leave the ground, so the character's own rules for jumping
    // play no part in the result.
    character->OnTryJump.Add([&] { ++tries; });
    game->SetState(Game::States::Playing);
    const glm::vec2 at(600.0f, 1200.0f);
    for (const Tap& tap : GetParam().taps) {
        RunUntilBefore(tap.down, kDt);
        Input::Touch().Down(0, at);
        Frame(kDt);
        // The move takes a frame of its own, so such a tap must last at least two frames, 0.25 s,
        // to be lifted on time.
        if (tap.move > 0.0f) {
            // The share is turned into pixels of a screen 1248 wide: 0.04 is about 50 pixels, 0.06
            // about 75.
            Input::Touch().Move(0, at + glm::vec2(tap.move * 1248.0f, 0.0f));
            Frame(kDt);
        }
        RunUntilBefore(tap.up, kDt);
        Input::Touch().Up(0);
        Frame(kDt);
    }
    EXPECT_EQ(tries, GetParam().jumps);
}

// The cases close in on three limits. A hold of 0.375 s is a tap and one of 0.5 s is not; a move
// of 0.04 is allowed and one of 0.06 is not. Lifts 0.375 s apart give one jump and lifts 0.625 s
// apart give two. The first tap obeys the same spacing, as if an earlier one had ended at time 0:
// a lift at 0.5 is refused, one at 0.625 accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, TapJump,
    ::testing::Values(TapCase{"Quick", {{1.0f, 1.25f, 0.0f}}, 1},
                      TapCase{"JustUnderHalfASecond", {{1.0f, 1.375f, 0.0f}}, 1},
                      TapCase{"HeldHalfASecond", {{1.0f, 1.5f, 0.0f}}, 0},
                      TapCase{"SmallMove", {{1.0f, 1.25f, 0.04f}}, 1},
                      TapCase{"LargerMove", {{1.0f, 1.25f, 0.06f}}, 0},
                      TapCase{"SecondTapTooSoon", {{1.0f, 1.125f, 0.0f}, {1.375f, 1.5f, 0.0f}}, 1},
                      TapCase{"SecondTapLater", {{1.0f, 1.125f, 0.0f}, {1.625f, 1.75f, 0.0f}}, 2},
                      TapCase{"FirstTapTooEarly", {{0.25f, 0.5f, 0.0f}}, 0},
                      TapCase{"FirstTapAfterHalfASecond", {{0.25f, 0.625f, 0.0f}}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerTest, PanBegunAtHomeIsTimedFromAnOlderStart) {
    Character* character = SpawnSelected();
    int tries = 0;
    character->OnTryJump.Add([&] { ++tries; });
    // Brings game time from 0.125 to 1.125. The finger is then down for one frame of 0.125 s, but
    // measured from 0 the pan ends at 1.375 s, far beyond the half second of a tap.
    Frames(8, kDt);
    // Down at Home: the start time stays 0, so ending it quickly while Playing is not a tap.
    Input::Touch().Down(0, glm::vec2(600.0f, 1200.0f));
    Frame(kDt);
    game->SetState(Game::States::Playing);
    Input::Touch().Up(0);
    Frame(kDt);
    EXPECT_EQ(tries, 0);
    // The lift itself was noticed, so the absent jump is due to the timing and not to lost input.
    EXPECT_TRUE(player->IsPanUp());
}

TEST_F(PlayerTest, TapAtHomeMakesNoJump) {
    Character* character = SpawnSelected();
    int tries = 0;
    character->OnTryJump.Add([&] { ++tries; });
    // Moves past the first half second, in which no tap counts, so only the Home state can explain
    // the result.
    Frames(8, kDt);
    Input::Touch().Tap(glm::vec2(600.0f, 1200.0f));
    // Gives the tap's down and up time to be delivered.
    Frames(3, kDt);
    EXPECT_EQ(tries, 0);
}

// The answer is false before any touch as well as during one, so it means that a pan has ended,
// not merely that no finger is down.
TEST_F(PlayerTest, IsPanUpFollowsTheFinger) {
    EXPECT_FALSE(player->IsPanUp());
    Input::Touch().Down(0, glm::vec2(600.0f, 1200.0f));
    Frame();
    EXPECT_FALSE(player->IsPanUp());
    Input::Touch().Up(0);
    Frame();
    EXPECT_TRUE(player->IsPanUp());
}

// ---- Steering --------------------------------------------------------------------------------------

struct YawCase {
    // Angles in degrees. start and expected are given from 0 to 360, and change is signed.
    float start;
    float change;
    float expected;
};

class YawClamp : public PlayerTest, public ::testing::WithParamInterface<YawCase> {};

// Calls the gesture handler directly, so the touch code has no share in the result.
TEST_P(YawClamp, Table) {
    const YawCase& c = GetParam();
    Character* character = SpawnSelected();
    game->SetState(Game::States::Playing);
    character->transform()->SetLocalEulerAngles(glm::vec3(0.0f, c.start, 0.0f));
    // A frame over 1/11 s gives the whole delta to the yaw.
    Frame(0.1f);
    player->GesturePanDelta(c.change, 0.0f, pan->pan());
    EXPECT_NEAR(character->transform()->localEulerAngles().y, c.expected, 1e-3f);
    // The reported delta is the one passed in, even where the yaw stops at its limit: 500 stays
    // 500.
    EXPECT_FLOAT_EQ(player->PanDeltaX(), c.change);
}

// The sum is brought to the range around zero and then held within 50 degrees either way. 45 + 20
// = 65 stops at 50; 355 counts as -5, so -5 - 60 = -65 stops at -50, read as 310. 170 + 20 = 190
// is really -170 and so ends at 310, on the other side; 10 + 500 = 510 is 150 and ends at 50.
INSTANTIATE_TEST_SUITE_P(Cases, YawClamp,
                         ::testing::Values(YawCase{45.0f, 20.0f, 50.0f}, YawCase{355.0f, -60.0f, 310.0f},
                                           YawCase{0.0f, 30.0f, 30.0f}, YawCase{0.0f, -30.0f, 330.0f},
                                           YawCase{170.0f, 20.0f, 310.0f}, YawCase{0.0f, 170.0f, 50.0f},
                                           YawCase{10.0f, 500.0f, 50.0f}));

struct ScaleCase {
    // Length of the frame run just before the gesture; the handler scales its turn by it.
    float dt;
    int width;
    float expectedChange;  // for a pan delta of 20 reference pixels
};

class SteeringScale : public PlayerTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(SteeringScale, FrameTimeAndScreenWidth) {
    const ScaleCase& c = GetParam();
    // Only the width varies between the cases; the height stays at 2688.
    Screen::SetResolution(c.width, 2688);
    Character* character = SpawnSelected();
    game->SetState(Game::States::Playing);
    Frame(c.dt);
    player->GesturePanDelta(20.0f, 0.0f, pan->pan());
    EXPECT_NEAR(SignedYaw(character->transform()), c.expectedChange, 1e-3f);
}

// The share of the delta that is applied is 11 times the frame time, at most 1: 0.02 s gives 0.22,
// 0.05 s gives 0.55, and 0.25 s would give 2.75 but is held at 1. At width 2496, twice 1248, the
// delta counts double: 0.22 * 40 = 8.8 degrees. All results stay below the 50 degree limit, which
// would otherwise hide the scaling.
INSTANTIATE_TEST_SUITE_P(Cases, SteeringScale,
                         ::testing::Values(ScaleCase{0.02f, 1248, 0.22f * 20.0f},
                                           ScaleCase{0.05f, 1248, 0.55f * 20.0f},
                                           ScaleCase{1.0f / 11.0f, 1248, 20.0f},
                                           ScaleCase{0.25f, 1248, 20.0f},
                                           ScaleCase{0.02f, 2496, 0.22f * 40.0f}));

// The same steering as in the table above, but through real touch input: 50 pixels in a frame of
// 0.02 s turn the character by 0.22 * 50 = 11 degrees.
TEST_F(PlayerTest, DragOnTheReferenceScreenTurnsByItsPixels) {
    Character* character = SpawnSelected();
    game->SetState(Game::States::Playing);
    Input::Touch().Down(0, glm::vec2(600.0f, 1200.0f));
    // The finger needs a frame of its own to land; the move in the next frame is then measured
    // from there.
    Frame(0.02f);
    Input::Touch().Move(0, glm::vec2(650.0f, 1200.0f));
    Frame(0.02f);
    EXPECT_NEAR(SignedYaw(character->transform()), 0.22f * 50.0f, 1e-3f);
    EXPECT_FLOAT_EQ(player->PanDeltaX(), 50.0f);
}

TEST_F(PlayerTest, SteeringAtHomeDoesNotTurnButEveryPanEndTurnsBack) {
    Character* character = SpawnSelected();
    character->transform()->SetLocalEulerAngles(glm::vec3(0.0f, 30.0f, 0.0f));
    // A drag of 200 pixels, which would turn the character plainly if steering worked at Home.
    Input::Touch().Drag(glm::vec2(600.0f, 1200.0f), glm::vec2(800.0f, 1200.0f), 5);
    Frames(6);
    EXPECT_NEAR(SignedYaw(character->transform()), 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(player->PanDeltaX(), 0.0f);
    Frame();  // the pan ends: turn-back tween
    // A little longer than the half second of the turn back.
    Seconds(0.6f);
    EXPECT_NEAR(SignedYaw(character->transform()), 0.0f, 1e-3f);
}

// Two turns back are started. The first is interrupted by steering and must leave the yaw where it
// was; the second runs to its end.
TEST_F(PlayerTest, TurnBackTakesHalfASecondAndSteeringKillsIt) {
    Character* character = SpawnSelected();
    game->SetState(Game::States::Playing);
    character->transform()->SetLocalEulerAngles(glm::vec3(0.0f, 40.0f, 0.0f));
    player->WatchForward();
    Seconds(0.2f);
    const float midway = SignedYaw(character->transform());
    EXPECT_GT(midway, 0.0f);
    EXPECT_LT(midway, 40.0f);
    Frame();
    // A delta of zero adds no yaw, so the only effect left to see is that the tween has stopped.
    player->GesturePanDelta(0.0f, 0.0f, pan->pan());
    const float held = SignedYaw(character->transform());
    // Long enough for the first turn to have finished had it still been running.
    Seconds(0.5f);
    EXPECT_NEAR(SignedYaw(character->transform()), held, 1e-3f);

    player->WatchForward();
    Seconds(0.52f);
    EXPECT_NEAR(SignedYaw(character->transform()), 0.0f, 1e-3f);
}

// ---- Spawning ----------------------------------------------------------------------------------------

TEST_F(PlayerTest, SpawnPlacesTheCharacterAndTheSmoke) {
    spawnPoint->SetPosition(glm::vec3(2.0f, 1.0f, 10.0f));
    spawnPoint->SetEulerAngles(glm::vec3(0.0f, 20.0f, 0.0f));
    Character* character = SpawnSelected();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->transform()->parent(), player->transform());
    EXPECT_NEAR(glm::distance(character->transform()->position(), glm::vec3(2.0f, 1.0f, 10.0f)), 0.0f, 1e-4f);
    EXPECT_NEAR(character->transform()->eulerAngles().y, 20.0f, 1e-3f);
    EXPECT_FALSE(character->Freeze);
    // The smoke sits 2.5 above and 1 behind the spawn point along the world's axes. The point is
    // turned by 20 degrees, so an offset that followed its rotation would also have moved x away
    // from 2.
    EXPECT_NEAR(glm::distance(smoke->transform()->position(), glm::vec3(2.0f, 3.5f, 9.0f)), 0.0f, 1e-4f);
    EXPECT_TRUE(smoke->isPlaying());
    // Without a camera move the camera follows the new character at once.
    EXPECT_EQ(cam->camTarget->parent(), character->transform());
}

TEST_F(PlayerTest, RespawnReplacesTheLiveCharacter) {
    // A Ref rather than a plain pointer, because it can be asked later whether its object still
    // exists.
    Ref<Character> first = SpawnSelected();
    Character* second = SpawnSelected();
    EXPECT_NE(first.get(), second);
    // Destruction is only marked at first, so the old character can still be read here. The mark
    // may be on the component or on its object.
    EXPECT_TRUE(first->IsPendingDestroy() || first->gameObject()->IsPendingDestroy());
    Frame();
    // One frame later the marked object is gone and the Ref reads as empty.
    EXPECT_FALSE(first);
    EXPECT_EQ(player->character.get(), second);
}

// One Kill must reach both the game and the camera: the target is released from the character, and
// the dead camera outranks the normal one and looks at the ragdoll.
TEST_F(PlayerTest, KilledCharacterLosesTheLevel) {
    Character* character = SpawnSelected();
    game->SetState(Game::States::Playing);
    Frame();
    character->Kill();
    EXPECT_EQ(game->state(), Game::States::Lose);
    EXPECT_EQ(cam->camTarget->parent(), nullptr);
    EXPECT_GT(cam->deadCam->priority, cam->vcam->priority);
    ASSERT_TRUE(character->ragdollRoot);
    EXPECT_EQ(cam->deadCam->lookAt.get(), character->ragdollRoot->transform());
}

// Follows a revive frame by frame and notes when each stage begins, counted from the call: the
// character appears at 1.0 s, the camera arrives at 1.5 s, the freeze ends at 2.5 s and
// invincibility ends at 3.0 s.
TEST_F(PlayerTest, ReviveTimeline) {
    Character* dead = SpawnSelected();
    game->SetState(Game::States::Playing);
    Frames(10);
    dead->Kill();
    ASSERT_EQ(game->state(), Game::States::Lose);
    Frames(10);

    // Read after the death, when the target no longer hangs on the character, so it is the true
    // start of the camera's path.
    const glm::vec3 start = cam->camTarget->position();
    const glm::vec3 end = checkpoint1->position();
    const float t0 = Time::time();
    // Requested while the game is still in Lose; the state goes back to Playing only afterwards.
    player->ReSpawnCharacter(player->CurrentCharacterPrefab.get(), checkpoint1, true);
    game->SetState(Game::States::Playing);

    int tries = 0;
    bool heightFirst = true;
    bool arrived = false;
    Ref<Character> revived;
    // -1 means not seen yet. The tests for a negative value below let each moment be noted once,
    // in the first frame that shows it.
    float spawnedAt = -1.0f, unfrozenAt = -1.0f, vulnerableAt = -1.0f;
    while (Time::time() - t0 < 3.5f) {
        // Until the new character comes, there is nothing to steer or jump.
        if (!revived) {
            // Both calls must cope with a player that has no living character during the wait.
            player->GesturePanDelta(50.0f, 0.0f, pan->pan());
            player->WatchForward();
        }
        Frame();
        const float t = Time::time() - t0;
        // The camera target goes to the checkpoint's height first, then straight to it.
        const glm::vec3 p = cam->camTarget->position();
        // The margin keeps the frame that ends at 1.5 s out of this branch even if the added times
        // fall slightly short.
        if (t < 1.5f - 1e-4f) {
            const bool stillAbove = std::fabs(p.x - start.x) < 1e-3f && std::fabs(p.z - start.z) < 1e-3f;
            const bool atHeight = std::fabs(p.y - end.y) < 1e-3f;
            // On the way each frame must be on one of the two legs: x and z still at the start, or
            // y already at the end height. A straight diagonal would break both and clear the
            // flag.
            if (!stillAbove && !atHeight) heightFirst = false;
        } else if (!arrived) {
            // Arrived: it follows the new character again (which has fallen a little meanwhile).
            arrived = true;
            // The character appeared half a second earlier, so revived is set by the time this
            // branch runs.
            EXPECT_EQ(cam->camTarget->parent(), revived->transform());
            EXPECT_NEAR(glm::distance(p, revived->transform()->position()), 0.0f, 1e-3f);
        }
        // Runs in the first frame that has the new character, before it has had time to fall from
        // the checkpoint.
        if (!revived && player->character) {
            revived = player->character;
            revived->OnTryJump.Add([&] { ++tries; });
            spawnedAt = t;
            EXPECT_TRUE(revived->Freeze);
            EXPECT_EQ(revived->playerState, PlayerState::Idle);
            EXPECT_NEAR(glm::distance(revived->transform()->position(), end), 0.0f, 1e-3f);
        }
        // Tested in the frame of the spawn too, so a character that appeared already unfrozen
        // would be noted at about 1.0 s and fail below.
        if (revived && unfrozenAt < 0.0f && !revived->Freeze) unfrozenAt = t;
        if (revived && vulnerableAt < 0.0f && !revived->IsInvincible()) vulnerableAt = t;
    }
    EXPECT_TRUE(heightFirst);
    // The moments are seen only at the ends of frames, so the tolerances leave room for being
    // slightly late.
    EXPECT_NEAR(spawnedAt, 1.0f, 0.011f);
    EXPECT_NEAR(unfrozenAt, 2.5f, 0.021f);
    EXPECT_NEAR(vulnerableAt, 3.0f, 0.021f);
    EXPECT_TRUE(arrived);
    EXPECT_EQ(tries, 0);
}

TEST_F(PlayerTest, GoingHomeCancelsAWaitingRevive) {
    Character* dead = SpawnSelected();
    game->SetState(Game::States::Playing);
    Frame();
    dead->Kill();
    player->ReSpawnCharacter(player->CurrentCharacterPrefab.get(), checkpoint1, true);
    // Half way through the wait of one second. The next wait brings the total to 1.5 s, well past
    // the moment when the character would have come.
    Seconds(0.5f);
    game->SetState(Game::States::Home);
    Seconds(1.0f);
    EXPECT_FALSE(player->character);
}

TEST_F(PlayerTest, FrozenCharacterWaitsWhilePlaying) {
    Character* dead = SpawnSelected();
    game->SetState(Game::States::Playing);
    Frame();
    dead->Kill();
    player->ReSpawnCharacter(player->CurrentCharacterPrefab.get(), checkpoint0, true);
    game->SetState(Game::States::Playing);
    // Just after the spawn at 1.0 s. The next checks come at 2.1 s, before the freeze ends at 2.5
    // s, and at 3.1 s, after about 0.6 s of running.
    Seconds(1.1f);
    ASSERT_TRUE(player->character);
    Character* revived = player->character.get();
    Seconds(1.0f);
    EXPECT_EQ(revived->playerState, PlayerState::Idle);
    // The checkpoint lies at z 0, so any running would show as a larger z.
    EXPECT_NEAR(revived->transform()->position().z, 0.0f, 0.05f);
    Seconds(1.0f);
    EXPECT_EQ(revived->playerState, PlayerState::Run);
    EXPECT_GT(revived->transform()->position().z, 1.0f);
}

// ---- Weapons ----------------------------------------------------------------------------------------

int ChildrenNamed(const Transform* t, const std::string& name) {
    // Looks at direct children only and skips those marked for destruction, which stay in the list
    // until they are really removed. Counting them would report a replaced model twice.
    int n = 0;
    for (const Transform* c : t->children())
        if (c->gameObject()->name() == name && !c->gameObject()->IsPendingDestroy()) ++n;
    return n;
}

// Leaves out holders marked for destruction, so the size is right even between an equip and the
// next frame.
std::vector<AbilityHolder*> LiveHolders(const Character* character) {
    std::vector<AbilityHolder*> out;
    for (AbilityHolder* h : character->gameObject()->GetComponents<AbilityHolder>())
        if (!h->IsPendingDestroy()) out.push_back(h);
    return out;
}

TEST_F(PlayerTest, EquippingAHandWeaponTwiceLeavesOneOfEach) {
    Character* character = SpawnSelected();
    // Taken before the first equip, because the template may bring holders of its own; the weapon
    // must add exactly one to them, even when equipped twice.
    const size_t ownHolders = LiveHolders(character).size();
    player->EquipWeapon(WeaponName::Katana);
    Frame();
    player->EquipWeapon(WeaponName::Katana);
    Frame();

    EXPECT_EQ(player->CurrentWeaponName, WeaponName::Katana);
    ASSERT_TRUE(character->WeaponAbility);
    // Compares addresses: the holder must use the very ability object of the registered weapon.
    EXPECT_EQ(character->WeaponAbility->ability.get(), weapons->GetWeapon(WeaponName::Katana)->ability.get());
    EXPECT_EQ(character->WeaponAbility->abilityState, AbilityHolder::AbilityState::Ready);
    EXPECT_EQ(LiveHolders(character).size(), ownHolders + 1);

    EXPECT_EQ(ChildrenNamed(character->backPivot.get(), "Katana"), 1);
    EXPECT_EQ(ChildrenNamed(character->handPivot.get(), "Katana"), 1);
    Transform* back = character->backPivot->Find("Katana");
    Transform* hand = character->handPivot->Find("Katana");
    ASSERT_TRUE(back && hand);
    // At rest the weapon shows on the back, and its copy in the hand is present but hidden.
    EXPECT_TRUE(back->gameObject()->activeSelf());
    EXPECT_FALSE(hand->gameObject()->activeSelf());
    // The cast is not checked at run time and relies on the Katana being registered as a
    // HandWeapon, the type that has the two pivots.
    auto* katana = static_cast<HandWeapon*>(weapons->GetWeapon(WeaponName::Katana));
    // The models take their local pose from the weapon's own pivots, so they sit alike on any
    // character.
    EXPECT_NEAR(glm::distance(back->localPosition(), katana->backPivot->localPosition()), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(hand->localEulerAngles(), katana->handPivot->localEulerAngles()), 0.0f, 1e-3f);

    // The saved text holds the number of the weapon, not its name: 4 for the Katana. Reordering
    // the enum would therefore change what stored data means.
    EXPECT_EQ(PlayerPrefs::GetString(DataManager::PLAYERWEAPON + "1"), R"({"weaponName":4})");
}

TEST_F(PlayerTest, ANonHandWeaponRemovesTheModels) {
    Character* character = SpawnSelected();
    player->EquipWeapon(WeaponName::Katana);
    // Equipped without a frame in between, so the models are removed even when they have only just
    // been added.
    player->EquipWeapon(WeaponName::Shuriken);
    Frame();
    EXPECT_EQ(ChildrenNamed(character->backPivot.get(), "Katana"), 0);
    EXPECT_EQ(ChildrenNamed(character->handPivot.get(), "Katana"), 0);
    ASSERT_TRUE(character->WeaponAbility);
    EXPECT_EQ(character->WeaponAbility->ability.get(),
              weapons->GetWeapon(WeaponName::Shuriken)->ability.get());
}

TEST_F(PlayerTest, EquippingNoneRemovesTheModelsAndKeepsTheRest) {
    Character* character = SpawnSelected();
    player->EquipWeapon(WeaponName::Sword);
    // Kept to show that None leaves the same holder in place; only the models go.
    AbilityHolder* holder = character->WeaponAbility.get();
    player->EquipWeapon(WeaponName::None);
    Frame();
    EXPECT_EQ(player->CurrentWeaponName, WeaponName::None);
    EXPECT_EQ(ChildrenNamed(character->backPivot.get(), "Sword"), 0);
    EXPECT_EQ(character->WeaponAbility.get(), holder);
    // None is saved like any other weapon, with its own number 9, and so replaces the Sword in the
    // store.
    EXPECT_EQ(PlayerPrefs::GetString(DataManager::PLAYERWEAPON + "1"), R"({"weaponName":9})");
}

// The equipped weapon used to be given only by EquipWeapon, so each respawn dropped it.
TEST_F(PlayerTest, WeaponIsKeptAcrossARespawn) {
    SpawnSelected();
    player->EquipWeapon(WeaponName::Katana);
    // The store is not written again by a spawn.
    data->SetPlayerWeapon(WeaponData{WeaponName::Axe});
    // The store now says Axe while the player still holds the Katana. A spawn that read the store
    // would give the Axe, and one that wrote it would overwrite the Axe; the checks below exclude
    // both.
    Character* next = SpawnSelected();
    Frame();
    ASSERT_TRUE(next->WeaponAbility);
    EXPECT_EQ(next->WeaponAbility->ability.get(), weapons->GetWeapon(WeaponName::Katana)->ability.get());
    EXPECT_EQ(ChildrenNamed(next->backPivot.get(), "Katana"), 1);
    EXPECT_EQ(ChildrenNamed(next->handPivot.get(), "Katana"), 1);
    EXPECT_EQ(data->PlayerWeapon().weaponName, WeaponName::Axe);
}

TEST_F(PlayerTest, WeaponIsKeptAcrossARevive) {
    Character* dead = SpawnSelected();
    player->EquipWeapon(WeaponName::Spear);
    game->SetState(Game::States::Playing);
    Frame();
    dead->Kill();
    player->ReSpawnCharacter(player->CurrentCharacterPrefab.get(), checkpoint0, true);
    // Past the one second wait of a revive, so the new character is there and must already carry
    // the weapon.
    Seconds(1.1f);
    ASSERT_TRUE(player->character);
    ASSERT_TRUE(player->character->WeaponAbility);
    EXPECT_EQ(player->character->WeaponAbility->ability.get(),
              weapons->GetWeapon(WeaponName::Spear)->ability.get());
    EXPECT_EQ(ChildrenNamed(player->character->backPivot.get(), "Spear"), 1);
}

TEST_F(PlayerTest, NoWeaponMeansNoWeaponHolder) {
    // Nothing was equipped and no weapon was saved, so the spawn has nothing to give.
    Character* character = SpawnSelected();
    EXPECT_FALSE(character->WeaponAbility);
}

class PlayerWakeTest : public PlayerTest {
protected:
    // SetUp then leaves the world unbuilt, and each test must call BuildScene itself after
    // preparing the store.
    PlayerWakeTest() { buildInSetUp = false; }
};

TEST_F(PlayerWakeTest, SavedWeaponIsLoadedAndGivenAtTheFirstSpawn) {
    // Written before the world wakes, since that is when the saved weapon is read; 1 stands for
    // the Axe.
    PlayerPrefs::SetString(DataManager::PLAYERWEAPON + "1", R"({"weaponName":1})");
    BuildScene();
    // Known before any frame has run, so loading belongs to the waking and not to the first
    // update.
    EXPECT_EQ(player->CurrentWeaponName, WeaponName::Axe);
    Frame();
    Character* character = SpawnSelected();
    ASSERT_TRUE(character->WeaponAbility);
    EXPECT_EQ(character->WeaponAbility->ability.get(), weapons->GetWeapon(WeaponName::Axe)->ability.get());
}

TEST_F(PlayerWakeTest, FreshStoreMeansNoWeapon) {
    BuildScene();
    // An empty store must give None, the value that makes a spawn add no weapon.
    EXPECT_EQ(player->CurrentWeaponName, WeaponName::None);
}

}  // namespace
