/*
 * Checks the sample content at three levels: the obstacle templates, the maps that place them, and
 * a level played through to its finish. Kinds counts the obstacle components under an object; the
 * tests add up the counts of several objects and ask whether any kind is absent. The template
 * tests work on instantiated copies, while the placement test reads the map templates directly.
 * The last test drives a character through the scene and judges the run by its sounds and final
 * state.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/obstacles/AutoRoll.h"
#include "game/obstacles/AutoRotate.h"
#include "game/obstacles/MovingObject.h"
#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleInteractif.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/obstacles/ObstacleRotate.h"
#include "game/obstacles/ObstacleSwing.h"
#include "game/player/Player.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

// What the pieces of a template or a map hold.
struct Kinds {
    // Components are counted, not objects, so one object that carries two kinds raises two
    // counters. A new kind needs a field here and a line in the constructor, in Add and in All.
    int slider = 0, oneMove = 0, fall = 0, move = 0, rotate = 0, swing = 0, hinge = 0;
    int wallLever = 0, moverLever = 0, roll = 0, spin = 0;

    // An empty object gives zero everywhere, which is how the tests start a running total.
    explicit Kinds(GameObject* root) {
        // The conditional picks one of the two counters and the increment acts on that one, so a
        // MovingObject is counted once.
        for (MovingObject* m : root->GetComponentsInChildren<MovingObject>(true))
            ++(m->oneMoveTrigger ? oneMove : slider);
        fall = static_cast<int>(root->GetComponentsInChildren<ObstacleFall>(true).size());
        move = static_cast<int>(root->GetComponentsInChildren<ObstacleMove>(true).size());
        rotate = static_cast<int>(root->GetComponentsInChildren<ObstacleRotate>(true).size());
        swing = static_cast<int>(root->GetComponentsInChildren<ObstacleSwing>(true).size());
        hinge = static_cast<int>(root->GetComponentsInChildren<HingeJoint>(true).size());
        // Every lever whose type is not LowerWalls lands in moverLever, whatever its number.
        for (ObstacleInteractif* lever : root->GetComponentsInChildren<ObstacleInteractif>(true))
            ++(lever->type == ObstacleInteractif::LowerWalls ? wallLever : moverLever);
        roll = static_cast<int>(root->GetComponentsInChildren<AutoRoll>(true).size());
        spin = static_cast<int>(root->GetComponentsInChildren<AutoRotate>(true).size());
    }
    void Add(const Kinds& k) {
        slider += k.slider, oneMove += k.oneMove, fall += k.fall, move += k.move, rotate += k.rotate;
        swing += k.swing, hinge += k.hinge, wallLever += k.wallLever, moverLever += k.moverLever;
        roll += k.roll, spin += k.spin;
    }
    // A single zero makes the result false; it does not tell which kind is absent.
    bool All() const {
        return slider && oneMove && fall && move && rotate && swing && hinge && wallLever && moverLever &&
               roll && spin;
    }
};

using SampleObstacleTemplatesTest = kvtest::EngineTest;

TEST_F(SampleObstacleTemplatesTest, EveryKindHasATemplateThatLoads) {
    Kinds all(GameObject::Create("Empty"));
    const char* names[] = {"Slider", "SlidingDoor", "Crusher",    "Shuttle",  "Windmill", "Pendulum",
                           "Paddle", "WallLever",   "MoverLever", "RollZone", "Spinner"};
    for (const char* name : names) {
        // Adds the template's name to any failure in this round of the loop.
        SCOPED_TRACE(name);
        GameObject* original = Resources::Load<GameObject>(std::string("Obstacles/") + name);
        // Stops the test before a null template reaches Instantiate.
        ASSERT_NE(original, nullptr);
        GameObject* copy = Instantiate(original);
        all.Add(Kinds(copy));
    }
    EXPECT_TRUE(all.All());
    // Catches a template that loads but reports errors on the way.
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(SampleObstacleTemplatesTest, TheLeverTemplatesActOnWhatTheyCarry) {
    GameObject* walls = Instantiate(Resources::Load<GameObject>("Obstacles/WallLever"));
    ObstacleInteractif* wallLever = walls->GetComponentInChildren<ObstacleInteractif>();
    ASSERT_EQ(wallLever->obst.size(), 3u);
    // The copy's lever must point at the copy's own walls. A reference left on the template would
    // sink walls that are not in the scene.
    for (const auto& wall : wallLever->obst)
        EXPECT_TRUE(wall && wall->transform()->IsChildOf(walls->transform()));
    GameObject* movers = Instantiate(Resources::Load<GameObject>("Obstacles/MoverLever"));
    ObstacleInteractif* moverLever = movers->GetComponentInChildren<ObstacleInteractif>();
    ASSERT_EQ(moverLever->obst.size(), 3u);
    // No frame has run since Instantiate, so the lever and its targets must work straight after
    // the copy is made.
    moverLever->GetActived();
    EXPECT_FALSE(movers->GetComponentInChildren<HingeJoint>()->useMotor());
    EXPECT_FLOAT_EQ(movers->GetComponentInChildren<MovingObject>()->movingDuration, 10.0f);
    EXPECT_FLOAT_EQ(movers->GetComponentInChildren<ObstacleMove>()->_duration, 30.0f);
}

// The sample game scene, as a level is played.
class SampleObstacleMapsTest : public kvtest::EngineTest {
protected:
    // The order matters: the engine first, then the game's managers, then the scene that uses
    // them, then a frame. A failed ASSERT in SetUp keeps the test body from running, so the tests
    // may use GAME and its map unchecked.
    void SetUp() override {
        EngineTest::SetUp();
        KVBootstrapper::ExecuteKVManager();
        SceneManager::LoadScene("Game");
        Frame();
        ASSERT_TRUE(KVBehaviour::GAME && KVBehaviour::GAME->map);
    }
    static int Played(std::string_view name) {
        int n = 0;
        // The comparison adds 1 for a match and 0 otherwise, over what was recorded since the last
        // Clear.
        for (const AudioPlayRecord& r : AudioMixer::Recorder()->played()) n += r.clip == name;
        return n;
    }
};

TEST_F(SampleObstacleMapsTest, EveryKindIsPlacedAndNoLeverGatesTheCourse) {
    Kinds all(GameObject::Create("Empty"));
    // Reads the loaded maps themselves; nothing is instantiated, moved or run.
    for (Map* original : Resources::LoadAll<Map>("Maps")) {
        SCOPED_TRACE(original->gameObject()->name());
        all.Add(Kinds(original->gameObject()));
        // What a lever acts on stays clear of the middle of the course, which the character runs along.
        for (ObstacleInteractif* lever : original->GetComponentsInChildren<ObstacleInteractif>(true)) {
            for (const auto& target : lever->obst) {
                ASSERT_TRUE(target);
                for (Collider* c : target->GetComponentsInChildren<Collider>(true)) {
                    const glm::vec3 centre = c->transform()->position();
                    // Takes the collider as one unit wide before scaling and ignores rotation;
                    // fabs copes with a mirrored scale. With scale 2, a centre at x 3 leaves 3 - 1
                    // = 2 and passes, while one at -1.5 leaves 0.5 and fails.
                    const float halfWidth = std::fabs(c->transform()->lossyScale().x) / 2.0f;
                    EXPECT_GT(std::fabs(centre.x) - halfWidth, 1.0f) << target->name();
                }
            }
        }
    }
    EXPECT_TRUE(all.All());
}

TEST_F(SampleObstacleMapsTest, AJumpOverTheFirstGapRollsAndBouncesOnToTheFinish) {
    Game* game = KVBehaviour::GAME.get();
    Transform* start = game->map->_checkpointContainer->GetChild(0);
    Player* player = KVBehaviour::PLAYER.get();
    kvtest::DestroyLiveCharacter(player);  // the one the home screen's selection spawned
    Character* c = Instantiate(Resources::Load<Character>("Characters/Ninja"), start->position(),
                               start->rotation(), player->transform());
    // The character is set by hand instead of through the player's spawn, so its death must be
    // wired to Lose here too. Otherwise a fall would leave the game in Playing until the frames
    // ran out.
    player->character = c;
    c->onKilled.Add([] { KVBehaviour::GAME->Lose(); });
    // Cleared after the set-up, so the counts below belong to the run alone.
    AudioMixer::Recorder()->Clear();
    game->SetState(Game::States::Playing);
    // The first edge along the middle of the course, where a jump must start.
    float edge = start->position().z;
    // Looks straight down from y 30 to y -10 and moves on half a unit while there is ground. From
    // z 0 over a floor that ends at 20.2, edge stops at 20.5. The limit of 1000 steps ends the
    // search after 500 units.
    for (int i = 0;
         i < 1000 && Physics::Raycast(glm::vec3(0.0f, 30.0f, edge), glm::vec3(0.0f, -1.0f, 0.0f), 40.0f); ++i)
        edge += 0.5f;
    bool jumped = false;
    // Ends when the level is won or lost, or after 1500 frames if neither happens.
    for (int i = 0; i < 1500 && game->state() == Game::States::Playing; ++i) {
        Frame();
        // The jump starts within the last two units before the edge: for an edge at 20.5, in the
        // first frame past z 18.5. The flag keeps it to one jump.
        if (!jumped && c->transform()->position().z > edge - 2.0f) {
            c->Jump(17.0f, true, false);
            jumped = true;
        }
    }
    EXPECT_TRUE(jumped);
    // A lower bound, since other pieces may play the same sound; the roll below is counted
    // exactly.
    EXPECT_GE(Played("Wallslide"), 1) << "the door slid away";
    EXPECT_EQ(Played("Woosh2"), 1) << "rolled once over the gap";
    EXPECT_EQ(game->state(), Game::States::Win);
}

}  // namespace
