#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Ease.h"

namespace engine {

class Transform;
class VirtualCamera;
class CameraBrain;

/// A camera that renders the world from its transform. Headless it holds its settings; the window
/// draws through it. A shake offset (set by shake tweens) is added to its position after the camera
/// brain has placed it, every frame in the Constraints phase.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  ///< vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  ///< half the view height, world units
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    int depth = 0;  ///< cameras draw in increasing depth

    bool ReceivesFrameHooks() const override { return false; }
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    /// The first enabled camera tagged "MainCamera", else the first enabled camera, else nullptr.
    static Camera* main();

    /// World-space offset from shakes; zero when none runs.
    glm::vec3 shakeOffset() const { return _shakeOffset; }
    void SetShakeOffset(const glm::vec3& offset) { _shakeOffset = offset; }

    /// World to view (the camera looks along its +Z).
    glm::mat4 viewMatrix() const;
    /// View to clip space for a viewport of `aspect` = width / height.
    glm::mat4 projectionMatrix(float aspect) const;
    /// A world point to screen pixels (origin bottom-left; z = distance along the view) for a screen of
    /// `width` x `height` pixels (the engine's screen size when 0).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, int width = 0, int height = 0) const;

private:
    friend class CameraSystem;
    friend class CameraBrain;
    glm::vec3 _shakeOffset{0.0f};
    glm::vec3 _appliedShake{0.0f};
    bool _posedThisFrame = false;
};

/// A camera pose source of the rig: it follows a transform at an offset and aims at another. The
/// brain puts the engine camera at the pose of the live virtual camera, the enabled one of highest
/// `priority` (on a tie the one enabled last). Without `follow` its position stays where it is;
/// without `lookAt` its rotation does.
class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<Transform> follow;
    Ref<Transform> lookAt;
    /// Position relative to `follow`: in world axes, or in the target's axes when `followInTargetSpace`.
    glm::vec3 followOffset{0.0f, 5.0f, -10.0f};
    bool followInTargetSpace = false;
    /// Seconds to close most of the gap to the followed position (0: rigid).
    float followDamping = 0.0f;
    /// Aim point relative to `lookAt`, in world axes.
    glm::vec3 lookAtOffset{0.0f};

    bool ReceivesFrameHooks() const override { return false; }
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    /// True while a brain shows this camera (alone or as the target of a blend).
    bool IsLive() const;
    /// The pose this camera gives, as of its last update.
    glm::vec3 statePosition() const { return _position; }
    glm::quat stateRotation() const { return _rotation; }

private:
    friend class CameraSystem;
    friend class CameraBrain;
    void UpdateState(float dt);

    uint64_t _activation = 0;  // order of enabling, for priority ties
    glm::vec3 _position{0.0f};
    glm::quat _rotation{1.0f, 0.0f, 0.0f, 0.0f};
    const Transform* _lastFollow = nullptr;
    bool _hasState = false;
};

/// Sits on the object of a `Camera` and places that camera at the live virtual camera's pose each
/// frame, blending over `blendTime` seconds (scaled time, an ease in and out) when the live camera
/// changes. Disabled, it leaves the camera where it is.
class CameraBrain : public Component {
public:
    float blendTime = 2.0f;
    Ease blendEase = Ease::InOutCubic;
    bool ignoreTimeScale = false;

    bool ReceivesFrameHooks() const override { return false; }
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    VirtualCamera* activeVirtualCamera() const { return _live.get(); }
    bool isBlending() const { return _blending; }

private:
    friend class CameraSystem;
    void Tick(const std::vector<VirtualCamera*>& cameras, float dt);

    Ref<VirtualCamera> _live;
    Ref<VirtualCamera> _from;
    glm::vec3 _fromPosition{0.0f};
    glm::quat _fromRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float _blendElapsed = 0.0f;
    bool _blending = false;
};

/// Runs the rig in the Constraints phase, after the look-at constraints: virtual cameras update their
/// poses, brains place their cameras, then shakes are added.
class CameraSystem : public EngineModule {
public:
    explicit CameraSystem(Engine& engine);

    /// Registration of the enabled rig components (their OnEnable and OnDisable call these).
    void Add(Camera* c);
    void Remove(Camera* c);
    void Add(VirtualCamera* v);
    void Remove(VirtualCamera* v);
    void Add(CameraBrain* b);
    void Remove(CameraBrain* b);
    /// The enabled components, in the order they were enabled.
    const std::vector<Camera*>& cameras() const { return _cameras; }
    const std::vector<VirtualCamera*>& virtualCameras() const { return _virtuals; }
    const std::vector<CameraBrain*>& brains() const { return _brains; }

    /// One rig update (the engine runs it every frame).
    void Tick();

private:
    Engine& _engine;
    std::vector<Camera*> _cameras;
    std::vector<VirtualCamera*> _virtuals;
    std::vector<CameraBrain*> _brains;
    uint64_t _nextActivation = 1;
};

}  // namespace engine
