/*
 * Checks the timing of moving obstacles by sampling their position or angle at chosen moments of
 * scaled time. Each test creates an obstacle, sets its fields before the first frame starts its
 * motion, and then uses `Until` to reach moments counted from one fixed start. Several tests
 * change a duration while a move is under way, to pin down when the new value takes effect.
 * Sliders are also followed through the sound each move plays.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/physics/Collider.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/obstacles/MovingObject.h"
#include "game/obstacles/ObstacleFall.h"
#include "game/obstacles/ObstacleInteractif.h"
#include "game/obstacles/ObstacleMove.h"
#include "game/obstacles/ObstacleRotate.h"
#include "game/obstacles/ObstacleSwing.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

// Slack for samples taken during a move, since time advances in whole frames and a sample can land
// slightly off the wanted moment.
constexpr float kNear = 0.05f;

class MovingObstaclesTest : public kvtest::CharacterTest {
protected:
    // Runs frames until `seconds` have passed since `since` (scaled time).
    void Until(float since, float seconds) {
        // Waits are measured from a fixed `since`, so overshoot does not add up over several
        // calls. The 1e-4 keeps a rounding error in the summed time from costing an extra frame,
        // and the loop limit ends the wait if time stands still.
        for (int i = 0; i < 100000 && Time::time() < since + seconds - 1e-4f; ++i) Frame();
    }
    // A slider from the origin to (10, 0, 0), its far point a separate object.
    MovingObject* Slider(float duration, float stop, bool oneMove) {
        // The moving part, the far point and the component's holder are three unparented objects,
        // so shifting the holder leaves the path from x = 0 to x = 10 where it is.
        GameObject* part = GameObject::Create("Part");
        GameObject* end = GameObject::Create("End");
        end->transform()->SetPosition(glm::vec3(10.0f, 0.0f, 0.0f));
        GameObject* holder = GameObject::Create("Slider");
        MovingObject* slider = holder->AddComponent<MovingObject>();
        slider->movingObject = part->transform();
        slider->endPos = end->transform();
        slider->movingDuration = duration;
        slider->stopTime = stop;
        slider->oneMoveTrigger = oneMove;
        return slider;
    }
    static float X(const MovingObject* slider) { return slider->movingObject->position().x; }
    // Folds the angle into the range from -180 to 180, so 350 reads as -10.
    static float ZAngle(const Component* c) {
        float z = c->transform()->localEulerAngles().z;
        return z > 180.0f ? z - 360.0f : z;
    }
};

TEST_F(MovingObstaclesTest, AOneMoveSliderWaitsForTheCharacterThenMovesOnceWithItsSound) {
    Ground();
    MovingObject* slider = Slider(0.5f, 0.0f, true);
    // This moves the holder and the trigger added to it, not the part that slides. The trigger
    // covers z 19.5 to 20.5 and y 1.2 to 3.2, in the runner's way.
    slider->transform()->SetPosition(glm::vec3(0.0f, 2.2f, 20.0f));
    slider->gameObject()->AddComponent<BoxCollider>()->SetSize(glm::vec3(10.0f, 2.0f, 1.0f));
    slider->GetComponent<BoxCollider>()->SetIsTrigger(true);
    // Four times the move's duration, so a slider that cycled by itself would have been heard by
    // now.
    Seconds(2.0f);
    EXPECT_FLOAT_EQ(X(slider), 0.0f) << "no cycle of its own";
    EXPECT_EQ(Played("Wallslide"), 0);

    Character* c = Spawn();
    SetState(Game::States::Playing);
    for (int i = 0; i < 500 && c->transform()->position().z < 21.0f; ++i) Frame();
    ASSERT_GE(c->transform()->position().z, 21.0f);
    EXPECT_EQ(Played("Wallslide"), 1);
    // Six times the move's duration: enough for a slider that went back to have left the far
    // point.
    Seconds(3.0f);
    EXPECT_NEAR(X(slider), 10.0f, 1e-3f) << "it stays at the far point";
}

// Expected timeline from the first move's start: out until 2 s, pause until 7 s, back until 17 s.
// At the old values the way back would have begun at 3 s.
TEST_F(MovingObstaclesTest, ALeverSlowsACyclingSliderFromItsNextPauseOn) {
    MovingObject* slider = Slider(2.0f, 1.0f, false);
    ObstacleInteractif* lever = GameObject::Create("Lever")->AddComponent<ObstacleInteractif>();
    lever->type = ObstacleInteractif::StopMovers;
    lever->obst.emplace_back(slider->gameObject());
    Frames(2);
    ASSERT_EQ(Played("Wallslide"), 1) << "the first move started";
    const float moveStart = Time::time();

    Until(moveStart, 1.0f);
    // Pulled halfway through the first move. Both times grow fivefold at once, 2 to 10 and 1 to 5,
    // though the move under way does not use them.
    lever->GetActived();
    EXPECT_FLOAT_EQ(slider->movingDuration, 10.0f);
    EXPECT_FLOAT_EQ(slider->stopTime, 5.0f);
    Until(moveStart, 2.1f);
    EXPECT_NEAR(X(slider), 10.0f, 1e-3f) << "the current move ends at the old pace";
    Until(moveStart, 6.5f);
    EXPECT_NEAR(X(slider), 10.0f, 1e-3f) << "a pause of 5 s, not 1 s";
    EXPECT_EQ(Played("Wallslide"), 1);
    Until(moveStart, 8.0f);
    EXPECT_EQ(Played("Wallslide"), 2) << "the way back started";
    EXPECT_GT(X(slider), 5.0f) << "the way back takes 10 s";
    EXPECT_LT(X(slider), 10.0f);
    // The way back ends at 17 s; the extra 0.2 s absorbs frame rounding.
    Until(moveStart, 17.2f);
    EXPECT_NEAR(X(slider), 0.0f, 1e-3f);
}

// Both sliders start in the same frame with equal settings, so a sound entry shared between them
// could merge the two plays into one.
TEST_F(MovingObstaclesTest, EachSliderHasItsOwnSoundEntry) {
    Slider(1.0f, 0.0f, false);
    Slider(1.0f, 0.0f, false);
    Frames(2);
    EXPECT_EQ(Played("Wallslide"), 2) << "two sliders starting together are both heard";
}

TEST_F(MovingObstaclesTest, TheFallingObstacleRisesRestsShakesDropsAndRestsInFiveAndAHalfSeconds) {
    ObstacleFall* fall = GameObject::Create("Fall")->AddComponent<ObstacleFall>();
    Transform* t = fall->transform();
    // Tweens made at the first frame advance in that frame already.
    const float start = Time::time();
    Frame();
    Until(start, 1.0f);
    EXPECT_NEAR(t->position().y, 1.5f, kNear) << "a linear rise of 3 in 2 s";
    Until(start, 2.5f);
    EXPECT_NEAR(t->position().y, 3.0f, 1e-3f) << "resting up";
    float shake = 0.0f;
    for (int i = 0; i < 1000 && Time::time() < start + 3.95f; ++i) {
        Frame();
        // Keeps the largest distance from the resting point, as a single sample could catch the
        // shake near its centre. Sampling ends at 3.95 s so that the drop is not measured as
        // shake.
        shake = std::max(shake, glm::length(t->position() - glm::vec3(0.0f, 3.0f, 0.0f)));
    }
    EXPECT_GT(shake, 0.1f);
    EXPECT_LE(shake, 0.5f + 1e-3f);
    // An out-expo ease covers most of its way early, so the obstacle is already low at this point.
    Until(start, 4.25f);
    EXPECT_LT(t->position().y, 1.0f) << "an out-expo drop";
    Until(start, 5.0f);
    EXPECT_NEAR(t->position().y, 0.0f, 1e-3f);
    EXPECT_NEAR(t->position().x, 0.0f, 1e-3f);
    // One second into the second cycle, which matches the height of 1.5 found one second into the
    // first.
    Until(start, 6.5f);
    EXPECT_NEAR(t->position().y, 1.5f, kNear) << "the second cycle rises from 5.5 s";
}

TEST_F(MovingObstaclesTest, ANonCentredMoverKeepsItsFirstPace) {
    ObstacleMove* move = GameObject::Create("Move")->AddComponent<ObstacleMove>();
    move->_center = false;
    move->_distance = 2.0f;
    move->_ease = Ease::Linear;
    // Tweens made at the first frame advance in that frame already.
    const float start = Time::time();
    Frame();
    Until(start, 0.5f);
    EXPECT_NEAR(move->transform()->position().x, 1.0f, kNear);
    // Changed halfway through a move of 2 units in 1 s. If later moves took up the 30 s, x would
    // still be near 1.93 at the 2 s sample instead of 0.
    move->_duration = 30.0f;
    Until(start, 1.0f);
    EXPECT_NEAR(move->transform()->position().x, 2.0f, kNear);
    Until(start, 2.0f);
    EXPECT_NEAR(move->transform()->position().x, 0.0f, kNear);
    Until(start, 3.0f);
    EXPECT_NEAR(move->transform()->position().x, 2.0f, kNear);
}

TEST_F(MovingObstaclesTest, ACentredMoverTakesANewDurationAtItsNextMove) {
    ObstacleMove* move = GameObject::Create("Move")->AddComponent<ObstacleMove>();
    move->_ease = Ease::Linear;
    // Turned a quarter about y: its right axis is the world's -z, and that is the way it moves.
    move->transform()->SetEulerAngles(glm::vec3(0.0f, 90.0f, 0.0f));
    // Tweens made at the first frame advance in that frame already.
    const float start = Time::time();
    Frame();
    // Distance along the object's own right axis, which points to the world's -z here.
    auto along = [&] { return -move->transform()->position().z; };
    Until(start, 1.0f);
    EXPECT_NEAR(along(), 1.0f, kNear);
    Until(start, 2.0f);
    EXPECT_NEAR(along(), 0.0f, kNear);
    Until(start, 3.0f);
    EXPECT_NEAR(along(), -1.0f, kNear);
    Until(start, 4.0f);
    // Set halfway through the move from -1 to 1 that began at 3 s. The crossing from 1 to -1 took
    // 2 s before, from 1 s to 3 s; it now takes 4 s, from 5 s to 9 s.
    move->_duration = 2.0f;
    EXPECT_NEAR(along(), 0.0f, kNear);
    Until(start, 5.0f);
    EXPECT_NEAR(along(), 1.0f, kNear) << "the move under way keeps its pace";
    Until(start, 7.0f);
    EXPECT_NEAR(along(), 0.0f, kNear) << "the next move takes twice as long";
    Until(start, 9.0f);
    EXPECT_NEAR(along(), -1.0f, kNear);
}

TEST_F(MovingObstaclesTest, TheSwingGoes45DegreesOutInASecondAndBackInTheNext) {
    ObstacleSwing* swing = GameObject::Create("Swing")->AddComponent<ObstacleSwing>();
    // Tweens made at the first frame advance in that frame already.
    const float start = Time::time();
    Frame();
    Until(start, 0.5f);
    // Half the angle at half the time; the sample at 1.5 s expects the same on the way back.
    EXPECT_NEAR(ZAngle(swing), 22.5f, 1.0f);
    Until(start, 1.0f);
    EXPECT_NEAR(ZAngle(swing), 45.0f, 0.1f);
    Until(start, 1.5f);
    EXPECT_NEAR(ZAngle(swing), 22.5f, 1.0f);
    Until(start, 2.0f);
    EXPECT_NEAR(ZAngle(swing), 0.0f, 0.1f);
}

// 180 degrees in 2 s is 90 a second, so 1 s gives 90. The second half turn begins at 2 s and has
// reached 45 at 2.5 s; carried on from the first it would be at 225, which `ZAngle` reads as -135.
TEST_F(MovingObstaclesTest, TheRotatorTurnsHalfATurnPerDurationAtAConstantRate) {
    ObstacleRotate* rotate = GameObject::Create("Rotate")->AddComponent<ObstacleRotate>();
    rotate->_duration = 2.0f;
    // Tweens made at the first frame advance in that frame already.
    const float start = Time::time();
    Frame();
    Until(start, 1.0f);
    EXPECT_NEAR(ZAngle(rotate), 90.0f, 1.0f);
    Until(start, 2.5f);
    EXPECT_NEAR(ZAngle(rotate), 45.0f, 1.0f) << "each half turn starts again from the start";
}

}  // namespace
