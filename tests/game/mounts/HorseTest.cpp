/*
 * Drives a horse through whole rides in a simulated level and checks how character, horse, camera,
 * buttons and sounds change together. Most tests begin with `Mounted`, which lets a running
 * character reach the horse and fills the shared `rider` and `horse` pointers; steering, jumps or
 * an end to the ride then follow. Time moves in frames of 0.02 s, so 25 frames make half a second,
 * and the order of input, frame and check matters. The parameterized suite puts several ways of
 * ending a ride through one set of checks, so they must all restore the same state.
 */
#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/camera/Cam.h"
#include "game/hazards/Water.h"
#include "game/mounts/GroundDetector.h"
#include "game/mounts/Horse.h"
#include "game/player/Player.h"
#include "game/mounts/MountTest.h"

using namespace engine;

namespace {

// A cross-fade leaves the animator in the old state for a while, so the state being blended
// towards counts as well. Checks can then run right after the call that starts the fade.
bool Heading(Animator* anim, std::string_view state) {
    return anim->IsInState(state) || anim->nextStateName() == state;
}

// Both pointers stay null until a test calls `Mounted` or sets them itself.
class HorseTest : public kvtest::MountTest {
protected:
    // A character running along +z into a horse 6 units ahead, until it sits on it.
    Horse* Mounted() {
        Ground();
        rider = Spawn();
        horse = Place<Horse>("Mounts/Horse", glm::vec3(0.0f, 0.0f, 6.0f));
        SetState(Game::States::Playing);
        // An EXPECT, since gtest's ASSERT macros need a function returning void. The limit of 100
        // frames is 2 s of running, and the horse is returned even when the wait fails.
        EXPECT_TRUE(FramesUntil([&] { return horse->isRiding(); }, 100));
        return horse;
    }
    Animator* HorseAnim() { return horse->GetComponent<Animator>(); }
    Transform* Saddle() { return horse->transform()->Find("Saddle"); }
    // One disabled collider is enough for false; a rider with no colliders at all would count as
    // enabled.
    bool OwnCollidersEnabled() {
        for (Collider* c : rider->gameObject()->GetComponents<Collider>())
            if (!c->enabled()) return false;
        return true;
    }

    Character* rider = nullptr;
    Horse* horse = nullptr;
};

// The first block is read right after the ride begins, before another frame runs; the second needs
// a second of galloping for speed and hoof beats to show.
TEST_F(HorseTest, RunningIntoItMountsTheCharacter) {
    Mounted();
    EXPECT_EQ(horse->rider(), rider);
    EXPECT_FALSE(rider->enabled());
    EXPECT_TRUE(rider->FreezeJump);
    EXPECT_EQ(rider->transform()->parent(), Saddle());
    EXPECT_TRUE(rider->rb->isKinematic());
    for (Collider* c : rider->gameObject()->GetComponents<Collider>()) EXPECT_FALSE(c->enabled());
    EXPECT_TRUE(rider->animator->GetBool("Ride"));
    EXPECT_FALSE(rider->animator->GetBool("Run"));
    EXPECT_EQ(world.cam->camTarget->parent(), horse->transform()->Find("CamPos"));
    EXPECT_EQ(horse->gameObject()->layer(), rider->gameObject()->layer());
    EXPECT_TRUE(ActionButtonsHidden());
    EXPECT_TRUE(DismountShown());
    EXPECT_EQ(DismountListeners(), 1);
    EXPECT_EQ(Played("Horse"), 1);

    Seconds(1.0f);
    const glm::vec3 v = horse->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(v.z, 25.0f, 0.5f) << "the horse gallops at its own speed";
    EXPECT_NEAR(rider->transform()->localScale().x, 1.0f, 1e-4f);
    EXPECT_GE(Played("HorseSteps"), 1) << "hoof beats while grounded";
    EXPECT_TRUE(Heading(HorseAnim(), "Run"));
    const glm::quat sitting = rider->transform()->rotation();
    const glm::quat saddle = Saddle()->rotation();
    // A quaternion and its negation describe the same rotation, so the absolute dot product is
    // compared: 1 means equal orientation whichever sign came out.
    EXPECT_NEAR(std::abs(glm::dot(sitting, saddle)), 1.0f, 1e-4f);
}

// One finger stays down through both turns, so each phase starts from the angle and the touch
// position the previous one left.
TEST_F(HorseTest, PanSteersWithinTheClampAndEasesBack) {
    Mounted();
    const glm::vec2 at(600.0f, 1200.0f);
    Input::Touch().Down(0, at);
    // The press gets a frame of its own, so the move after it is seen as a delta of 20 to the
    // right rather than as part of the touch-down.
    Frame();
    Input::Touch().Move(0, at + glm::vec2(20.0f, 0.0f));
    Frame();
    const float first = horse->angle();
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(first, 50.0f);
    // Held still: the latest delta keeps turning the horse, up to the clamp.
    Frame();
    EXPECT_GT(horse->angle(), first);
    Seconds(2.0f);
    EXPECT_FLOAT_EQ(horse->angle(), 50.0f);
    float yaw = horse->transform()->localEulerAngles().y;
    EXPECT_NEAR(yaw, 50.0f, 1e-3f);

    // The finger goes from x = 620 to x = 400, a delta of -220. It is then held still for 2 s,
    // long enough to cross from 50 to -50.
    Input::Touch().Move(0, at - glm::vec2(200.0f, 0.0f));
    Seconds(2.0f);
    EXPECT_FLOAT_EQ(horse->angle(), -50.0f) << "never beyond 50 degrees the other way";

    Input::Touch().Up(0);
    Frames(2);
    const float released = horse->angle();
    EXPECT_GT(released, -50.0f) << "lifting the finger eases the yaw back";
    Seconds(2.0f);
    EXPECT_NEAR(horse->angle(), 0.0f, 0.1f);
    yaw = horse->transform()->localEulerAngles().y;
    // Euler angles may come back as 0 to 360 while `angle` is signed, so a yaw of 359.95 is folded
    // to -0.05 before the two are compared.
    EXPECT_NEAR(yaw > 180.0f ? yaw - 360.0f : yaw, horse->angle(), 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(rider->transform()->rotation(), Saddle()->rotation())), 1.0f, 1e-4f)
        << "the rider sits as the saddle turns";
}

// Times three requests against the last accepted jump: at 0 s, at 0.5 s and one frame beyond.
// `jumpTime` changes only when a request is accepted, which makes it the witness for refusals.
TEST_F(HorseTest, JumpsWhenGroundedAndRefusesWithinHalfASecond) {
    Mounted();
    // A heavy horse hardly leaves the ground, so only the interval refuses.
    horse->GetComponent<Rigidbody>()->SetMass(1000.0f);
    Seconds(0.5f);
    ASSERT_TRUE(horse->GetComponent<GroundDetector>()->Grounded());
    // The request goes to the rider, yet it is the horse's `jumpTime` and animator that answer
    // while riding.
    rider->Jump(17.0f, true, false);
    const float jumped = horse->jumpTime();
    EXPECT_FLOAT_EQ(jumped, Time::time());
    EXPECT_TRUE(Heading(HorseAnim(), "Jump"));

    Frames(25);  // 0.5 s later
    // Being grounded here rules out the other reason for a refusal, leaving the interval as the
    // cause.
    ASSERT_TRUE(horse->GetComponent<GroundDetector>()->Grounded());
    rider->Jump(17.0f, true, false);
    EXPECT_FLOAT_EQ(horse->jumpTime(), jumped) << "exactly 0.5 s later is refused";
    // One more frame makes it 0.52 s since the jump, just past the interval.
    Frame();
    rider->Jump(17.0f, true, false);
    EXPECT_GT(horse->jumpTime(), jumped);
}

TEST_F(HorseTest, AJumpLiftsItAndATapInTheAirIsRefused) {
    Mounted();
    Seconds(0.6f);
    const float y = horse->transform()->position().y;
    rider->Jump(17.0f, true, false);
    const float jumped = horse->jumpTime();
    // Waiting longer than the half-second interval means the refusal below can come only from
    // being in the air.
    Seconds(0.6f);
    EXPECT_GT(horse->transform()->position().y, y + 2.0f);
    EXPECT_FALSE(horse->GetComponent<GroundDetector>()->Grounded());
    EXPECT_TRUE(Heading(HorseAnim(), "Fly")) << "still airborne 0.5 s after the jump";
    rider->Jump(17.0f, true, false);
    EXPECT_FLOAT_EQ(horse->jumpTime(), jumped);
    // Up to 200 frames, or 4 s, for the fall; the extra frame afterwards lets the horse react to
    // the ground before its animation is read.
    EXPECT_TRUE(FramesUntil([&] { return horse->GetComponent<GroundDetector>()->Grounded(); }, 200));
    Frame();
    EXPECT_TRUE(Heading(HorseAnim(), "Run")) << "landing runs again";
}

enum class Exit { Obstacle, Dismount, Kill };

// One way to end a ride, with whether the horse is then expected to head for its Death state.
// Dismounting also leaves the horse dead, but without that animation.
struct ExitCase {
    const char* name;
    Exit exit;
    bool deathAnimation;
};

// gtest finds this by argument-dependent lookup and prints the case's name in failure messages
// instead of its raw bytes.
void PrintTo(const ExitCase& c, std::ostream* os) {
    *os << c.name;
}

class HorseExit : public HorseTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(HorseExit, DropsTheRiderAndRestoresTheButtons) {
    Mounted();
    Seconds(0.5f);
    int tries = 0;
    // Registered before the exit so that an early jump would be counted: the total must still be 0
    // right after the ride ends and exactly 1 five frames later.
    rider->OnTryJump.Add([&] { ++tries; });
    switch (GetParam().exit) {
        case Exit::Obstacle: {
            const float z = horse->transform()->position().z;
            // The near face is 7.75 ahead of the horse's position. At about 25 units a second that
            // is some 0.31 s, or 16 frames, well inside the 50 allowed.
            kvtest::MakeTaggedBox("Wall", glm::vec3(0.0f, 1.5f, z + 8.0f), glm::vec3(10.0f, 3.0f, 0.5f), "Obstacle");
            ASSERT_TRUE(FramesUntil([&] { return horse->isDead(); }, 50));
            break;
        }
        case Exit::Dismount:
            // Two presses in one frame end the ride once.
            game->menuGame->bHorse->Press();
            game->menuGame->bHorse->Press();
            break;
        case Exit::Kill:
            horse->Kill();
            break;
    }
    EXPECT_TRUE(horse->isDead());
    EXPECT_FALSE(horse->isRiding());
    EXPECT_TRUE(rider->enabled());
    EXPECT_FALSE(rider->FreezeJump);
    EXPECT_FALSE(rider->animator->GetBool("Ride"));
    EXPECT_EQ(rider->transform()->parent(), player->transform());
    EXPECT_FALSE(rider->rb->isKinematic());
    EXPECT_TRUE(OwnCollidersEnabled());
    EXPECT_EQ(world.cam->camTarget->parent(), rider->transform());
    EXPECT_TRUE(ActionButtonsShown());
    EXPECT_FALSE(DismountShown());
    EXPECT_EQ(DismountListeners(), 0);
    EXPECT_EQ(Heading(HorseAnim(), "Death"), GetParam().deathAnimation);
    EXPECT_EQ(tries, 0);

    Frames(5);  // 0.1 s later the rider jumps away
    EXPECT_EQ(tries, 1);
    // After the obstacle exit the wall still stands in front of the rider, so survival is checked
    // just for the other two.
    if (GetParam().exit != Exit::Obstacle) {
        EXPECT_TRUE(rider->isAlive());
    }

    // Emptying the record drops the hoof beats of the ride itself, so any that are counted below
    // were played after it.
    ClearSounds();
    Seconds(1.0f);
    EXPECT_EQ(Played("HorseSteps"), 0) << "no hoof beats after the ride";

    // A spent horse is never ridden again.
    rider->transform()->SetPosition(horse->transform()->position() - horse->transform()->forward() * 2.0f);
    Seconds(1.0f);
    EXPECT_FALSE(horse->isRiding());
    EXPECT_NE(rider->transform()->parent(), Saddle());
}

// The last argument turns each case's name into the test's suffix, such as `Obstacle`; gtest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, HorseExit,
                         ::testing::Values(ExitCase{"Obstacle", Exit::Obstacle, true},
                                           ExitCase{"Dismount", Exit::Dismount, false},
                                           ExitCase{"Kill", Exit::Kill, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HorseTest, LeavingTheLevelWhileRidingRestoresTheButtons) {
    // A `Ref` can be asked whether its object still exists. The fixture's plain `horse` pointer
    // cannot, and must not be used once the level is gone.
    Ref<Horse> ridden = Mounted();
    SetState(Game::States::Home);
    Frame();
    EXPECT_FALSE(ridden) << "the map went, and the horse with it";
    EXPECT_TRUE(ActionButtonsShown());
    EXPECT_FALSE(DismountShown());
    EXPECT_EQ(DismountListeners(), 0);
}

// Every way to end a ride is tried on a horse nobody sits on; the last step proves that none of
// them used it up.
TEST_F(HorseTest, ObstacleKillOrButtonWithoutARiderDoNothing) {
    Ground();
    horse = Place<Horse>("Mounts/Horse", glm::vec3(0.0f, 0.0f, 6.0f));
    int kills = 0;
    horse->onKilled.Add([&] { ++kills; });
    Frames(5);
    horse->Kill();
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(horse->isDead()) << "a horse killed while nobody rides it can still be mounted";
    // The wall's near face is at z = 7.05, about one unit ahead of the horse's position at z = 6.
    GameObject* wall = kvtest::MakeTaggedBox("Wall", glm::vec3(0.0f, 1.0f, 7.3f), glm::vec3(3.0f, 2.0f, 0.5f), "Obstacle");
    Frames(5);
    EXPECT_FALSE(horse->isDead());
    // The event is raised directly because the dismount button is inactive without a ride.
    game->menuGame->bHorse->onClick.Invoke();
    EXPECT_FALSE(horse->isDead());
    // The wall has to go before the ride starts, or it would end that ride as an obstacle.
    Object::Destroy(wall);

    rider = Spawn();
    SetState(Game::States::Playing);
    EXPECT_TRUE(FramesUntil([&] { return horse->isRiding(); }, 100));
}

// Waits on the `onKilled` event rather than on `isDead`, so the event must be raised as well as
// the ride ended.
TEST_F(HorseTest, WaterKillsARiddenHorse) {
    Mounted();
    int kills = 0;
    horse->onKilled.Add([&] { ++kills; });
    const float z = horse->transform()->position().z;
    // The water is 4 deep along z and centred 6 ahead, so its near edge is 4 units from the
    // horse's position.
    GameObject* water = kvtest::MakeBox("Water", glm::vec3(0.0f, 0.5f, z + 6.0f), glm::vec3(10.0f, 1.0f, 4.0f),
                                        kvtest::BodyKind::None, true);
    water->AddComponent<Water>();
    ASSERT_TRUE(FramesUntil([&] { return kills > 0; }, 50));
    EXPECT_TRUE(horse->isDead());
    EXPECT_FALSE(horse->isRiding());
    EXPECT_TRUE(Heading(HorseAnim(), "Death"));
    EXPECT_TRUE(ActionButtonsShown());
}

}  // namespace
