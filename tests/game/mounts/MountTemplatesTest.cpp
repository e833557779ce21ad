/*
 * Checks the mount assets themselves, without running a level: animator controllers must hold the
 * states and parameters listed for them, and templates must carry the components, children and
 * tags they need. Everything is loaded through `Resources` and read as a template, with no copy
 * made. A renamed state or a dropped component thus fails here by name, rather than as odd
 * behaviour in a play test.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/mounts/Cannon.h"
#include "game/mounts/GroundDetector.h"
#include "game/mounts/Horse.h"
#include "game/mounts/HorseAI.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class MountTemplatesTest : public kvtest::EngineTest {};

// An empty list means that nothing of that kind is checked: the Dog case, for one, names
// parameters but no states.
struct ControllerCase {
    const char* path;
    std::vector<std::string> states;
    std::vector<std::string> parameters;
};

// Failure messages show the asset path in place of a byte dump of the struct.
void PrintTo(const ControllerCase& c, std::ostream* os) {
    *os << c.path;
}

class MountControllers : public MountTemplatesTest, public ::testing::WithParamInterface<ControllerCase> {};

// Every state the code cross-fades to and every parameter it sets.
TEST_P(MountControllers, HoldWhatTheCodeNames) {
    // The assertion after the load stops the test on a missing asset, since both loops use the
    // pointer. Inside the loops EXPECT is used, so one run reports every missing name.
    const AnimatorController* controller = Resources::Load<AnimatorController>(GetParam().path);
    ASSERT_NE(controller, nullptr);
    // `FindState` and `FindParameter` give an index, so 0 is a valid find and only a negative
    // result counts as missing.
    for (const std::string& state : GetParam().states) EXPECT_GE(controller->FindState(state), 0) << state;
    for (const std::string& p : GetParam().parameters) EXPECT_GE(controller->FindParameter(p), 0) << p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MountControllers,
    ::testing::Values(ControllerCase{"Animators/Horse", {"Idle_A", "Run", "Jump", "Fly", "Death"}, {}},
                      ControllerCase{"Animators/Rider", {"RideIdle", "RideRun", "Die"}, {}},
                      ControllerCase{"Animators/Dog", {}, {"Run", "Jump"}},
                      ControllerCase{"Animators/Cannon", {}, {"Shoot"}},
                      ControllerCase{"Animators/Character", {"Ride"}, {"Ride", "Run"}}),
    [](const auto& info) {
        // A slash is not allowed in a gtest name, so `Animators/Horse` becomes `Horse`. For a path
        // without a slash, `npos + 1` wraps to 0 and the whole path is kept.
        std::string name = info.param.path;
        return name.substr(name.find('/') + 1);
    });

// ASSERT guards each pointer that later lines use; EXPECT serves where a missing part need not
// stop the remaining checks.
TEST_F(MountTemplatesTest, TheTemplatesCarryWhatTheirComponentsNeed) {
    const Horse* horse = Resources::Load<Horse>("Mounts/Horse");
    ASSERT_NE(horse, nullptr);
    EXPECT_NE(horse->GetComponent<GroundDetector>(), nullptr);
    EXPECT_NE(horse->GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(horse->transform()->Find("Saddle"), nullptr);

    const HorseAI* rider = Resources::Load<HorseAI>("Mounts/HorseSamurai");
    ASSERT_NE(rider, nullptr);
    EXPECT_TRUE(rider->gameObject()->CompareTag("Obstacle")) << "what the fireball tests";

    // The fireball's trigger meets static obstacles through its kinematic body.
    const GameObject* fireball = Resources::Load<GameObject>("Mounts/Fireball");
    ASSERT_NE(fireball, nullptr);
    const Rigidbody* body = fireball->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->isKinematic());
    const Collider* trigger = fireball->GetComponent<Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger());

    const Cannon* cannon = Resources::Load<Cannon>("Mounts/Cannon");
    ASSERT_NE(cannon, nullptr);
    // The same collider must exist and be a trigger; a solid one would fail the second check.
    const Collider* mouth = cannon->GetComponent<Collider>();
    ASSERT_NE(mouth, nullptr);
    EXPECT_TRUE(mouth->isTrigger());
}

}  // namespace
