/*
 * Checks the camera rig of the game: following a character, shaking on hits, the view after a
 * death and the way back. The fixture builds a main camera with a brain and two virtual cameras;
 * the rig steers them through priorities, and the brain blends to the higher one and places the
 * main camera on the next frame. Positions are therefore read after at least one frame, and after
 * a change of view only once the blend is over.
 */
#include <gtest/gtest.h>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "game/camera/Cam.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// The player's character is not reachable yet: the death view looks at a ragdoll set here.
class TestCam : public Cam {
public:
    Ref<Transform> ragdoll;

protected:
    Transform* CharacterRagdoll() const override { return ragdoll.get(); }
};

class CamTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        GameObject* camObject = GameObject::Create("KVCamera");
        camera = camObject->AddComponent<Camera>();
        brain = camObject->AddComponent<CameraBrain>();
        // The 30 frames of 0.02 s that the tests wait after a change of view are 0.6 s and outlast
        // this blend.
        brain->blendTime = 0.5f;
        character = GameObject::Create("Character")->transform();
        character->SetPosition({0, 0, 20});
        ragdoll = GameObject::Create("Ragdoll")->transform();
        ragdoll->SetPosition({2, 0, 25});

        GameObject* rig = GameObject::Create("Cam");
        // The rig stays inactive until its references are filled in, so it does not start with
        // empty ones.
        rig->SetActive(false);
        cam = rig->AddComponent<TestCam>();
        cam->kvCamera = camera;
        cam->vcam = NewVcam("VCam", 10, {0, 3, -6});
        // One below the following camera's 10, so this one stays in reserve until its priority is
        // raised.
        cam->deadCam = NewVcam("DeadCam", 9, {0, 10, 0});
        cam->camTarget = GameObject::Create("CamTarget")->transform();
        cam->ragdoll = ragdoll;
        rig->SetActive(true);
        cam->ResetVCams(character);
        Frame();
    }

    VirtualCamera* NewVcam(const char* name, int priority, const glm::vec3& offset) {
        VirtualCamera* v = GameObject::Create(name)->AddComponent<VirtualCamera>();
        v->priority = priority;
        v->followOffset = offset;
        return v;
    }

    // The main camera's position contains the shake, while the virtual camera's pose below does
    // not; their distance is the shake itself.
    glm::vec3 CameraPosition() const { return camera->transform()->position(); }
    glm::vec3 VcamPose() const { return cam->vcam->statePosition(); }

    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
    Transform* character = nullptr;
    Transform* ragdoll = nullptr;
    TestCam* cam = nullptr;
};

TEST_F(CamTest, FollowsTheCharacterThroughTheMainCamera) {
    EXPECT_EQ(cam->camTarget->parent(), character);
    EXPECT_EQ(cam->camTarget->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(brain->activeVirtualCamera(), cam->vcam.get());
    // Character at z = 20 plus the offset (0, 3, -6).
    EXPECT_EQ(CameraPosition(), glm::vec3(0, 3, 14));
    character->SetPosition({0, 0, 30});
    Frame();
    EXPECT_EQ(CameraPosition(), glm::vec3(0, 3, 24));
}

TEST_F(CamTest, ShakeIsVisibleForItsDurationThenGone) {
    cam->CamShakeLight();  // 0.2 s, strength 0.2
    float farthest = 0.0f;
    // Nine frames are 0.18 s, inside the 0.2 s of the shake. The largest distance is kept because
    // the offset in a single frame may be near zero.
    for (int i = 0; i < 9; ++i) {
        Frame();
        farthest = std::max(farthest, glm::distance(CameraPosition(), VcamPose()));
    }
    EXPECT_GT(farthest, 0.02f);
    // The strength limits the offset; the small addition allows for rounding.
    EXPECT_LE(farthest, 0.2f + 1e-4f);
    // 0.22 s in total, past the end.
    Frames(2);
    EXPECT_EQ(CameraPosition(), VcamPose());
    EXPECT_FALSE(Tweens::IsTweening(camera));
}

TEST_F(CamTest, SecondHitCompletesTheFirstShakeAndStartsAnew) {
    cam->CamShake(0.2f, 0.2f);
    Frames(5);  // 0.1 s later
    EXPECT_NE(camera->shakeOffset(), glm::vec3(0.0f));
    // The completion step sets this position back to zero, so a value other than zero reveals
    // whether it ran.
    cam->vcam->transform()->SetLocalPosition({1, 1, 1});  // to see the completion step run
    cam->CamShake(0.2f, 0.2f);
    EXPECT_EQ(cam->vcam->transform()->localPosition(), glm::vec3(0.0f)) << "the first shake's completion ran";
    EXPECT_EQ(camera->shakeOffset(), glm::vec3(0.0f)) << "and left the camera at its start";
    // 0.26 s after the first shake began, so movement seen now belongs to the second.
    Frames(8);  // 0.16 s into the new shake, past the end of the first one
    EXPECT_TRUE(Tweens::IsTweening(camera));
    EXPECT_NE(CameraPosition(), VcamPose());
    Frames(3);
    EXPECT_FALSE(Tweens::IsTweening(camera));
    EXPECT_EQ(CameraPosition(), VcamPose());
}

TEST_F(CamTest, ShakeStandsStillAtTimeScaleZero) {
    cam->CamShakeHeavy();
    Frames(5);
    glm::vec3 offset = camera->shakeOffset();
    Time::SetTimeScale(0.0f);
    // A full second of frames, in which the offset must not change while scaled time stands still.
    Frames(50);
    EXPECT_EQ(camera->shakeOffset(), offset);
    Time::SetTimeScale(1.0f);
    // With the five frames before the pause this makes 26, or 0.52 s of scaled time, enough to end
    // the heavy shake.
    Frames(21);
    EXPECT_EQ(camera->shakeOffset(), glm::vec3(0.0f));
}

TEST_F(CamTest, DeathViewThenRevive) {
    cam->DieEffect();
    // One above the following camera's 10, which makes the brain switch.
    EXPECT_EQ(cam->deadCam->priority, 11);
    // With nothing to follow, the camera keeps its place and only turns towards the ragdoll.
    EXPECT_FALSE(cam->deadCam->follow);
    EXPECT_EQ(cam->deadCam->lookAt.get(), ragdoll);
    cam->camTarget->SetParent(nullptr);  // what the player's death listener does next
    // Read before the blend, to compare with the main camera once it has arrived.
    glm::vec3 deadCamPosition = cam->deadCam->transform()->position();
    Frame();
    EXPECT_EQ(brain->activeVirtualCamera(), cam->deadCam.get());
    EXPECT_TRUE(brain->isBlending());
    Frames(30);
    EXPECT_EQ(CameraPosition(), deadCamPosition) << "the death camera stays where it was";
    // Two unit vectors that nearly coincide show that the camera looks straight at the ragdoll.
    EXPECT_NEAR(
        glm::distance(camera->transform()->forward(), glm::normalize(ragdoll->position() - deadCamPosition)),
        0.0f, 1e-5f);

    cam->FollowTarget();
    Frame();
    EXPECT_EQ(cam->deadCam->priority, 9);
    EXPECT_EQ(cam->vcam->priority, 10);
    EXPECT_EQ(brain->activeVirtualCamera(), cam->vcam.get());
    EXPECT_EQ(cam->vcam->follow.get(), cam->camTarget.get());
    Frames(30);
    // Measured from the target, which was detached from the character above.
    EXPECT_EQ(CameraPosition(), cam->camTarget->position() + glm::vec3(0, 3, -6));
}

TEST_F(CamTest, ResetDuringTheDeathViewFollowsTheNewCharacter) {
    cam->DieEffect();
    // 0.2 s, so the reset comes while the blend to the death view is still running.
    Frames(10);
    Transform* next = GameObject::Create("NextCharacter")->transform();
    next->SetPosition({5, 0, 40});
    cam->ResetVCams(next);
    EXPECT_EQ(cam->deadCam->priority, 9);
    EXPECT_EQ(cam->camTarget->parent(), next);
    EXPECT_EQ(cam->camTarget->position(), next->position());
    // Both cameras must leave the old character, or the next death view would start from outdated
    // targets.
    for (VirtualCamera* v : {cam->vcam.get(), cam->deadCam.get()}) {
        EXPECT_EQ(v->follow.get(), cam->camTarget.get()) << v->gameObject()->name();
        EXPECT_EQ(v->lookAt.get(), cam->camTarget.get()) << v->gameObject()->name();
    }
    Frames(30);
    EXPECT_EQ(brain->activeVirtualCamera(), cam->vcam.get());
    // The new character at (5, 0, 40) plus (0, 3, -6).
    EXPECT_EQ(CameraPosition(), glm::vec3(5, 3, 34));
}

TEST_F(CamTest, EnableVCamSwitchesTheRigOff) {
    cam->EnableVCam(false);
    EXPECT_FALSE(cam->vcam->enabled());
    EXPECT_FALSE(brain->enabled());
    glm::vec3 before = CameraPosition();
    character->SetPosition({0, 0, 50});
    Frame();
    EXPECT_EQ(CameraPosition(), before) << "no brain places the camera";
    cam->EnableVCam(true);
    Frame();
    // The position catches up within one frame: 50 - 6 = 44.
    EXPECT_EQ(CameraPosition(), glm::vec3(0, 3, 44));
}

}  // namespace
