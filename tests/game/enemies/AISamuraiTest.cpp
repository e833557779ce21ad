/*
 * Drives the samurai AI through its states with a target, a fireball character and game states
 * that the test controls, and checks the state, the agent and the bomb. SetUp lays the ground and
 * bakes the navigation mesh from it, then MakeSamurai assembles the enemy and puts it on that
 * mesh. Entering play gives the AI a state machine, and each later frame lets it react to the
 * scripted detector. The fixture's `detector`, `bomb` and `blast` are overwritten as samurai are
 * made, so they belong to the latest one that set them.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/math/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/character/Character.h"
#include "game/detectors/ATargetDetector.h"
#include "game/enemies/AISamurai.h"
#include "game/enemies/Bomb.h"
#include "game/enemies/Samurai.h"
#include "game/enemies/SamuraiStates.h"
#include "game/maps/Map.h"
#include "support/CharacterTest.h"
#include "support/TestWorld.h"

using namespace engine;

namespace {

/// A detector whose target the test sets.
class ScriptedDetector : public ATargetDetector {
public:
    Ref<Transform> target;

protected:
    // A null target, or one that has been destroyed, counts as nothing found.
    Transform* SearchForTarget() override { return target.get(); }
};

class AISamuraiTest : public kvtest::CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // The mesh is built from the colliders present at that moment, so the ground has to come
        // first.
        Ground(-50.0f, 50.0f, 0.0f, 60.0f);
        ASSERT_TRUE(NavMesh::BuildFromColliders());
        target = GameObject::Create("Target")->transform();
    }

    /// A samurai at `position` that does not move unless `speed` says so.
    AISamurai* MakeSamurai(const glm::vec3& position, float attackRange = 3.0f, float speed = 0.0f,
                           bool kamikaze = false) {
        // Assembled detached, so the detector, agent, range and bomb are all in place before any
        // of its components wake.
        GameObject* go = GameObject::CreateDetached("Samurai");
        go->transform()->SetPosition(position);
        auto* agent = go->AddComponent<NavMeshAgent>();
        agent->SetSpeed(speed);
        // Path following does not turn the samurai, so a rotation read by a test is not the
        // agent's doing.
        agent->SetUpdateRotation(false);
        go->AddComponent<Animator>()->SetController(Resources::Load<AnimatorController>("Animators/Samurai"));
        detector = go->AddComponent<ScriptedDetector>();
        Samurai* samurai = go->AddComponent<Samurai>();
        samurai->baseHps = 1.0f;
        samurai->targetDetector = detector;
        AISamurai* ai = go->AddComponent<AISamurai>();
        ai->navMeshAgent = agent;
        ai->attackRange = attackRange;
        ai->_isKamikaze = kamikaze;
        if (kamikaze) {
            // A detached template: an explosion shows up as a copy of it, which Blasts counts by
            // name.
            blast = GameObject::CreateDetached("Blast");
            GameObject* bombObject = GameObject::CreateDetached("Bomb");
            bombObject->transform()->SetParent(go->transform(), false);
            bomb = bombObject->AddComponent<Bomb>();
            bomb->_explosionFx = blast;
        }
        go->AttachToScene(SceneManager::GetActiveScene());
        Frame();  // placed on the mesh
        return ai;
    }
    /// The target `distance` away along x, at the samurai's height on the mesh.
    void TargetAt(AISamurai* ai, float distance) {
        target->SetPosition(ai->transform()->position() + glm::vec3(distance, 0.0f, 0.0f));
        // Moving the target is not enough: the detector reports nothing until it is given the
        // transform.
        detector->target = target;
    }
    Character* Fireball(const glm::vec3& position) {
        Character* character = kvtest::SpawnStandInCharacter(player, position);
        character->IsFireball = true;
        return character;
    }
    /// Play starts (again, as a revive does, when already playing).
    void Play() {
        // Passing through Lose makes the step into Playing a real change of state, and each such
        // change builds a new machine.
        if (game->state() == Game::States::Playing) SetState(Game::States::Lose);
        SetState(Game::States::Playing);
    }
    template <class State>
    static bool In(const AISamurai* ai) {
        // Also false when there is no machine yet, so a failed check may mean that play has not
        // started.
        return ai->stateMachine && dynamic_cast<State*>(ai->stateMachine->currentState()) != nullptr;
    }
    int Blasts() const {
        int n = 0;
        // Looks only at direct children of the map, where the copies land. The template is called
        // plain "Blast" and does not match.
        for (Transform* child : game->map->transform()->children())
            if (child->gameObject()->name() == "Blast(Clone)") ++n;
        return n;
    }

    Transform* target = nullptr;
    ScriptedDetector* detector = nullptr;
    Bomb* bomb = nullptr;
    GameObject* blast = nullptr;
};

TEST_F(AISamuraiTest, NoMachineUntilPlayButRunFollowsTheAgentSpeed) {
    AISamurai* ai = MakeSamurai(glm::vec3(0.0f), 3.0f, /*speed=*/4.0f);
    Animator* animator = ai->mySamurai->animator();
    EXPECT_FALSE(ai->stateMachine);
    // Sets the agent going directly, without a state machine, so the run flag can only follow the
    // agent's speed.
    ai->navMeshAgent->SetDestination(ai->transform()->position() + glm::vec3(0.0f, 0.0f, 10.0f));
    Frames(10);
    EXPECT_TRUE(animator->GetBool("Run"));
    // At 4 units a second the 10 units take about 2.5 s, or 125 frames of 0.02 s. With 210 frames
    // in all there is time to speed up, arrive and stop.
    Frames(200);
    EXPECT_FALSE(animator->GetBool("Run")) << "arrived";
    EXPECT_FALSE(ai->stateMachine);

    Play();
    ASSERT_TRUE(ai->stateMachine);
    EXPECT_TRUE(In<RoamingState>(ai));
}

TEST_F(AISamuraiTest, AttackRangeIsInclusive) {
    struct Case {
        float distance;
        bool attacks;
    };
    // The range is 3, so a target at exactly 3.0 is attacked and one at 3.05 is chased. With an
    // agent speed of 0 the samurai stays put and the distance does not shrink during the frames.
    for (const Case& c : {Case{3.0f, true}, Case{3.05f, false}}) {
        SCOPED_TRACE(c.distance);
        AISamurai* ai = MakeSamurai(glm::vec3(0.0f));
        Play();
        TargetAt(ai, c.distance);
        Frames(3);
        EXPECT_EQ(In<AttackState>(ai), c.attacks);
        EXPECT_EQ(In<ChasingState>(ai), !c.attacks);
        EXPECT_EQ(ai->navMeshAgent->isStopped(), c.attacks);
        GameObject::Destroy(ai->gameObject());
        Frame();
    }
}

TEST_F(AISamuraiTest, LosingTheTargetWhileAttackingReturnsToRoamingAndTheAgentMovesAgain) {
    AISamurai* ai = MakeSamurai(glm::vec3(0.0f));
    Play();
    TargetAt(ai, 2.0f);
    Frames(3);
    ASSERT_TRUE(In<AttackState>(ai));
    // The animator may still be blending into the attack after three frames, so a transition is
    // accepted as well.
    EXPECT_TRUE(ai->mySamurai->animator()->IsInState("Attack") ||
                ai->mySamurai->animator()->IsInTransition());
    detector->target = nullptr;
    Frames(2);
    EXPECT_TRUE(In<RoamingState>(ai));
    // Entering the attack stopped the agent, and leaving it has to release it again or the samurai
    // could not roam.
    EXPECT_FALSE(ai->navMeshAgent->isStopped());
}

TEST_F(AISamuraiTest, AFireballNearbyMakesItFleeUnlessItStays) {
    for (bool stay : {false, true}) {
        SCOPED_TRACE(stay ? "stays" : "flees");
        AISamurai* ai = MakeSamurai(glm::vec3(0.0f));
        ai->_stay = stay;
        Play();
        TargetAt(ai, 2.0f);
        Frames(3);
        ASSERT_TRUE(In<AttackState>(ai));
        // Still in attack range: the escape is tested first.
        Character* character = Fireball(ai->transform()->position() + glm::vec3(1.0f, 0.0f, 0.0f));
        Frames(5);
        // A samurai told to stay ignores the fireball altogether: it keeps attacking and is not
        // marked as escaping.
        EXPECT_EQ(In<EscapeState>(ai), !stay);
        EXPECT_EQ(ai->IsEscaping, !stay);
        EXPECT_EQ(In<AttackState>(ai), stay);
        // The fireball goes too, otherwise it would scare the samurai of the next pass.
        for (GameObject* go : {ai->gameObject(), character->gameObject()}) GameObject::Destroy(go);
        Frame();
    }
}

TEST_F(AISamuraiTest, AFleeOutlivesTheFireball) {
    AISamurai* ai = MakeSamurai(glm::vec3(0.0f), 3.0f, /*speed=*/4.0f);
    Play();
    Character* character = Fireball(ai->transform()->position() + glm::vec3(0.0f, 0.0f, -5.0f));
    Frame();
    ASSERT_TRUE(In<EscapeState>(ai));
    // Takes away the cause of the flight and then offers a target within attack range; neither may
    // end the escape.
    character->IsFireball = false;
    TargetAt(ai, 2.0f);
    const float before = glm::distance(ai->transform()->position(), character->transform()->position());
    // One second at speed 4 covers at most 4 units, so asking for 2 leaves room for speeding up
    // and for a path that is not straight.
    Frames(50);
    EXPECT_TRUE(In<EscapeState>(ai));
    EXPECT_GT(glm::distance(ai->transform()->position(), character->transform()->position()), before + 2.0f)
        << "runs away";
    detector->target = nullptr;
    Frames(2);
    EXPECT_TRUE(In<EscapeState>(ai)) << "not even a lost target brings it back to roaming";
}

TEST_F(AISamuraiTest, ARebuildKeepsWhatTheOldStateWouldHaveUndone) {
    AISamurai* ai = MakeSamurai(glm::vec3(0.0f));
    Play();
    TargetAt(ai, 2.0f);
    Frames(3);
    ASSERT_TRUE(In<AttackState>(ai));
    // The new machine starts in Roaming without the old attack state being left properly, so what
    // that exit would have undone stays in place.
    Play();  // a revive
    EXPECT_TRUE(In<RoamingState>(ai));
    TargetAt(ai, 10.0f);
    Frames(2);
    EXPECT_TRUE(In<ChasingState>(ai));
    EXPECT_TRUE(ai->navMeshAgent->isStopped()) << "still stopped from the old attack";
    // One full round of attacking and leaving in the new machine runs the exit that was skipped
    // before, and this frees the agent.
    TargetAt(ai, 2.0f);
    Frame();
    TargetAt(ai, 10.0f);
    Frame();
    EXPECT_TRUE(In<ChasingState>(ai));
    EXPECT_FALSE(ai->navMeshAgent->isStopped());
}

TEST_F(AISamuraiTest, ADeadSamuraiGetsANewMachineButNeverTicksIt) {
    AISamurai* ai = MakeSamurai(glm::vec3(0.0f), 3.0f, /*speed=*/4.0f);
    Play();
    TargetAt(ai, 10.0f);
    Frames(3);
    ASSERT_TRUE(In<ChasingState>(ai));
    ai->mySamurai->Kill();
    EXPECT_FALSE(ai->enabled());
    EXPECT_TRUE(ai->navMeshAgent->isStopped());
    // Used only to compare addresses and not followed, since the next Play replaces the machine it
    // points to.
    const StateMachine* old = ai->stateMachine.get();
    // Death disabled the component, yet a new start of play still builds it a machine.
    Play();
    EXPECT_NE(ai->stateMachine.get(), old);
    // The target still stands 10 away, where the living samurai was chasing after three frames.
    Frames(5);
    EXPECT_TRUE(In<RoamingState>(ai)) << "no tick: no transition to Chasing";
}

TEST_F(AISamuraiTest, TheKamikazeBombGoesOffOnlyBelowSeven) {
    // An attack range of 12 lets the samurai reach its bomb state well before 7, so the two limits
    // can be told apart. For a kamikaze this state takes the place of the attack.
    AISamurai* ai = MakeSamurai(glm::vec3(0.0f), /*attackRange=*/12.0f, 0.0f, /*kamikaze=*/true);
    Play();
    TargetAt(ai, 7.0f);
    Frames(3);
    EXPECT_TRUE(In<BombState>(ai));
    EXPECT_FALSE(bomb->hasExploded());
    // A hair below the limit sets it off within one frame, while exactly 7.0 did not in three.
    TargetAt(ai, 6.99f);
    Frame();
    EXPECT_TRUE(bomb->hasExploded());
    EXPECT_EQ(Blasts(), 1);
    ai->mySamurai->Kill();  // its death explodes the bomb too, to no effect
    Frames(2);
    EXPECT_EQ(Blasts(), 1);
    EXPECT_TRUE(In<BombState>(ai));
}

TEST_F(AISamuraiTest, AKamikazeRebuiltTwiceExplodesOnceWhenItDies) {
    AISamurai* ai = MakeSamurai(glm::vec3(0.0f), 12.0f, 0.0f, true);
    Play();
    // The second machine replaces the first while the bomb is still whole. One blast at death
    // shows that the rebuild does not leave a second explosion behind.
    Play();
    ai->mySamurai->Kill();
    EXPECT_TRUE(bomb->hasExploded());
    Frame();
    EXPECT_EQ(Blasts(), 1);
    Play();  // its bomb is gone: a bomb state without a bomb
    Frames(2);
    EXPECT_EQ(Blasts(), 1);
}

TEST_F(AISamuraiTest, FaceTargetTurnsAStepAboutTheVerticalAndAZeroDirectionFacesForward) {
    struct Case {
        const char* name;
        glm::vec3 offset;
        glm::quat goal;
    };
    const Case cases[] = {
        {"a point to the right, higher up", {5.0f, 3.0f, 0.0f}, Quaternion::Euler(0.0f, 90.0f, 0.0f)},
        {"its own position", {0.0f, 0.0f, 0.0f}, Quaternion::identity},
        {"straight above", {0.0f, 4.0f, 0.0f}, Quaternion::identity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AISamurai* ai = MakeSamurai(glm::vec3(0.0f));
        const glm::quat start = Quaternion::Euler(0.0f, -90.0f, 0.0f);
        ai->transform()->SetRotation(start);
        const float before = Quaternion::Angle(start, c.goal);
        // Called directly, with no machine running, so this single call is the only thing that
        // turns the samurai.
        ai->FaceTarget(ai->transform()->position() + c.offset);
        // One step covers five physics steps' share (0.1) of the way.
        EXPECT_NEAR(Quaternion::Angle(ai->transform()->rotation(), c.goal), before * 0.9f, 0.5f);
        GameObject::Destroy(ai->gameObject());
        Frame();
    }
}

}  // namespace
