/*
 * Checks how a CameraBrain picks one of several virtual cameras and moves the real camera to its
 * pose, by a cut or a blend. Tests change priorities, targets or enabled states, run frames of
 * 0.02 s, and then read the position of the real camera. The fixture builds that camera and its
 * brain, while each test makes the virtual cameras it needs. The last test switches the brain off
 * and places the camera by hand.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class CameraTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* camObject = GameObject::Create("Main Camera");
        camObject->SetTag("MainCamera");
        camera = camObject->AddComponent<Camera>();
        brain = camObject->AddComponent<CameraBrain>();
        // Switches are cuts unless a test sets a time, so one frame is enough to reach the live
        // pose exactly.
        brain->blendTime = 0.0f;
    }

    VirtualCamera* MakeVcam(const char* name, int priority, const glm::vec3& position) {
        GameObject* go = GameObject::Create(name);
        go->transform()->SetPosition(position);
        VirtualCamera* v = go->AddComponent<VirtualCamera>();
        // Set after the component is added, so the brain must go by the value it finds at the next
        // frame.
        v->priority = priority;
        return v;
    }

    glm::vec3 CameraPosition() const { return camera->transform()->position(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

TEST_F(CameraTest, HighestPriorityEnabledCameraIsLive) {
    struct Case {
        int otherPriority;
        bool otherEnabled;
        const char* live;
    };
    // "main" has priority 10 and is enabled first; "other" is enabled after it.
    const std::vector<Case> cases = {
        {9, true, "main"},
        {11, true, "main2"},
        {10, true, "main2"},  // a tie goes to the camera enabled last
        {11, false, "main"},
    };
    for (const Case& c : cases) {
        // Creation order matters: main is enabled first, which makes main2 the winner of the tie
        // at priority 10.
        VirtualCamera* main = MakeVcam("main", 10, {0, 0, 0});
        VirtualCamera* other = MakeVcam("main2", c.otherPriority, {5, 0, 0});
        other->SetEnabled(c.otherEnabled);
        Frame();
        ASSERT_TRUE(brain->activeVirtualCamera()) << c.otherPriority;
        EXPECT_EQ(brain->activeVirtualCamera()->gameObject()->name(), c.live) << c.otherPriority;
        VirtualCamera* live = brain->activeVirtualCamera();
        EXPECT_TRUE(live->IsLive());
        EXPECT_EQ(CameraPosition(), live->transform()->position()) << "a cut puts the camera at the pose";
        // Both go before the next case, or they would compete with its cameras.
        Object::DestroyImmediate(main->gameObject());
        Object::DestroyImmediate(other->gameObject());
    }
    EXPECT_EQ(Camera::main(), camera);
}

TEST_F(CameraTest, PriorityChangeSwitchesWithABlend) {
    VirtualCamera* a = MakeVcam("a", 10, {0, 0, 0});
    VirtualCamera* b = MakeVcam("b", 9, {10, 0, 0});
    brain->blendTime = 1.0f;
    brain->blendEase = Ease::Linear;
    Frame();
    EXPECT_EQ(brain->activeVirtualCamera(), a);
    EXPECT_EQ(CameraPosition(), glm::vec3(0, 0, 0)) << "the first live camera is a cut";
    b->priority = 11;
    // 25 frames are 0.5 s, half of the one-second blend. With linear easing the camera is halfway
    // from x = 0 to x = 10.
    Frames(25);
    EXPECT_EQ(brain->activeVirtualCamera(), b);
    EXPECT_TRUE(brain->isBlending());
    EXPECT_NEAR(CameraPosition().x, 5.0f, 1e-3f);
    // 51 frames in total make 1.02 s, just past the end, so the pose must be exact and not merely
    // near.
    Frames(26);
    EXPECT_FALSE(brain->isBlending());
    EXPECT_EQ(CameraPosition(), glm::vec3(10, 0, 0));
    a->SetEnabled(false);
    b->SetEnabled(false);
    Frame();
    EXPECT_EQ(CameraPosition(), glm::vec3(10, 0, 0)) << "without a live camera the camera stays";
}

TEST_F(CameraTest, FollowsAndLooksAtTargets) {
    Transform* target = GameObject::Create("target")->transform();
    target->SetPosition({3, 0, 7});
    VirtualCamera* v = MakeVcam("v", 10, {0, 0, 0});
    v->follow = target;
    v->lookAt = target;
    v->followOffset = {0, 4, -3};
    Frame();
    // The target's position plus the offset: (3, 0, 7) + (0, 4, -3) = (3, 4, 4).
    EXPECT_EQ(CameraPosition(), glm::vec3(3, 4, 4));
    // From (3, 4, 4) to the target is (0, -4, 3), of length 5, hence (0, -0.8, 0.6).
    EXPECT_NEAR(glm::distance(camera->transform()->forward(), glm::vec3(0, -0.8f, 0.6f)), 0.0f, 1e-5f);
    target->SetPosition({3, 0, 17});
    Frame();
    // The camera covers the target's jump of 10 in one frame, with no smoothing.
    EXPECT_EQ(CameraPosition(), glm::vec3(3, 4, 14));
    // Following and looking are independent: the position now holds while the camera still turns
    // towards the target.
    v->follow = nullptr;
    target->SetPosition({0, 0, 0});
    Frame();
    EXPECT_EQ(CameraPosition(), glm::vec3(3, 4, 14)) << "without follow it stays where it is";
    EXPECT_NEAR(glm::distance(camera->transform()->forward(), glm::normalize(glm::vec3(-3, -4, -14))), 0.0f,
                1e-5f);
}

TEST_F(CameraTest, ShakeShowsOnTopOfTheBrainPoseAndEnds) {
    struct Case {
        const char* name;
        bool brainEnabled;
    };
    for (const Case& c : {Case{"brain", true}, Case{"no brain", false}}) {
        VirtualCamera* v = MakeVcam("v", 10, {1, 2, 3});
        brain->SetEnabled(c.brainEnabled);
        // Without the brain nothing else places the camera, so it is put at the same resting point
        // by hand and both cases share the checks below.
        if (!c.brainEnabled) camera->transform()->SetPosition({1, 2, 3});
        Frame();
        Tween shake = Tweens::ShakePosition(camera, 0.3f, 0.5f);
        float farthest = 0.0f;
        // 14 frames are 0.28 s, just short of the shake's 0.3 s, so it is still running when time
        // is frozen.
        for (int i = 0; i < 14; ++i) {
            Frame();
            // The largest offset is kept, since a single frame of a shake may pass close to the
            // resting point.
            farthest = std::max(farthest, glm::distance(CameraPosition(), glm::vec3(1, 2, 3)));
        }
        EXPECT_GT(farthest, 0.1f) << c.name << ": the shake is visible";
        Time::SetTimeScale(0.0f);
        glm::vec3 frozen = CameraPosition();
        Frames(5);
        EXPECT_EQ(CameraPosition(), frozen) << c.name << ": a scaled shake stands still";
        Time::SetTimeScale(1.0f);
        // These bring the scaled time to 0.32 s, past the end. The five frozen frames do not
        // count.
        Frames(2);
        EXPECT_FALSE(shake.IsActive()) << c.name;
        EXPECT_EQ(CameraPosition(), glm::vec3(1, 2, 3)) << c.name;
        Frame();
        EXPECT_EQ(CameraPosition(), glm::vec3(1, 2, 3)) << c.name << ": nothing left over";
        Object::DestroyImmediate(v->gameObject());
    }
}

TEST_F(CameraTest, ScreenPointOfTheViewCentre) {
    camera->transform()->SetPosition({0, 0, -10});
    // Keeps the brain from having a say in the pose set above.
    brain->SetEnabled(false);
    glm::vec3 p = camera->WorldToScreenPoint({0, 0, 0}, 1000, 2000);
    EXPECT_NEAR(p.x, 500.0f, 1e-3f);
    EXPECT_NEAR(p.y, 1000.0f, 1e-3f);
    // z is the distance in front of the camera, from -10 to 0. The centre of a 1000 by 2000 screen
    // is (500, 1000).
    EXPECT_NEAR(p.z, 10.0f, 1e-4f);
    // Just the direction from the centre is checked, so the test does not depend on the field of
    // view.
    glm::vec3 right = camera->WorldToScreenPoint({1, 1, 0}, 1000, 2000);
    EXPECT_GT(right.x, 500.0f) << "+X is to the right";
    EXPECT_GT(right.y, 1000.0f) << "+Y is up";
}

}  // namespace
