#pragma once

#include <glm/glm.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/KVBehaviour.h"

/// The scene's camera rig: a main virtual camera that follows `camTarget`, a death camera switched in
/// by priority, and short screen shakes of the engine camera.
class Cam : public KVBehaviour {
public:
    /// The engine camera; it carries the rig's brain.
    engine::Ref<engine::Camera> kvCamera;
    engine::Ref<engine::VirtualCamera> vcam;
    engine::Ref<engine::VirtualCamera> deadCam;
    engine::Ref<engine::Transform> camTarget;

    void Fields(engine::FieldVisitor& f) override;

    /// Completes the running shake of `kvCamera`, then shakes it for `duration` seconds.
    void CamShake(float duration, float strength);
    void CamShakeMini() { CamShake(0.1f, 0.05f); }
    void CamShakeLight() { CamShake(0.2f, 0.2f); }
    void CamShakeHeavy() { CamShake(0.5f, 0.5f); }

    /// Attaches `camTarget` to `t` and points both virtual cameras at it, the death camera not live.
    void ResetVCams(engine::Transform* t);
    /// Leaves the death view: the main camera follows `camTarget` again.
    void FollowTarget();
    /// Switches to the death view, looking at the dead character's ragdoll.
    void DieEffect();
    /// Enables or disables the main virtual camera and the brain on `kvCamera`.
    void EnableVCam(bool enable);

protected:
    /// What the death view looks at: the transform of the player's character's ragdoll root.
    virtual engine::Transform* CharacterRagdoll() const;

private:
    glm::vec3 _basePos{0.0f};
};
