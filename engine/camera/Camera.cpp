/*
 * Drives the camera rig and converts world points to view, clip and screen space. Components
 * register with the camera system when enabled and leave it when disabled. Each tick has three
 * passes: virtual cameras compute and store their poses, each brain picks a winner and puts its
 * own transform at that pose or at a blend towards it, and shake offsets are added last. The order
 * matters, since brains read the poses just stored and shakes lie on top of what the brains
 * placed. A camera without a brain is moved here only by its shake.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/anim/LookAtConstraint.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
const TypeRegistration<Camera, Component> kCameraType{"Camera"};
const TypeRegistration<VirtualCamera, Component> kVirtualCameraType{"VirtualCamera"};
const TypeRegistration<CameraBrain, Component> kCameraBrainType{"CameraBrain"};

// Appends at the end, so the list keeps the order of enabling; an item already present keeps its
// place.
template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

template <class T>
void RemoveFrom(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// Disabling and queries go through this lookup, so they stay harmless when the engine or the
// system is gone.
CameraSystem* ExistingSystem() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindModule<CameraSystem>() : nullptr;
}
}  // namespace

// ---- Camera ------------------------------------------------------------------------------------

void Camera::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("fieldOfView", fieldOfView);
    f("nearClipPlane", nearClipPlane);
    f("farClipPlane", farClipPlane);
    f("orthographic", orthographic);
    f("orthographicSize", orthographicSize);
    f("backgroundColor", backgroundColor);
    f("depth", depth);
}

void Camera::OnEnable() {
    Engine::Current().Module<CameraSystem>().Add(this);
}

void Camera::OnDisable() {
    if (CameraSystem* s = ExistingSystem()) s->Remove(this);
}

Camera* Camera::main() {
    CameraSystem* s = ExistingSystem();
    if (!s) return nullptr;
    for (Camera* c : s->cameras())
        if (c->CompareTag("MainCamera")) return c;
    return s->cameras().empty() ? nullptr : s->cameras().front();
}

glm::mat4 Camera::viewMatrix() const {
    const Transform* t = transform();
    // Uses position and rotation only, so the scale of the transform does not distort the view.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t->position()) * glm::mat4_cast(t->rotation());
    return glm::inverse(world);
}

glm::mat4 Camera::projectionMatrix(float aspect) const {
    if (orthographic) {
        // Size 5 at aspect 1.6 shows 10 units of height and 16 of width.
        float h = orthographicSize, w = orthographicSize * aspect;
        return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
    }
    return glm::perspectiveLH_NO(fieldOfView * Mathf::Deg2Rad, aspect, nearClipPlane, farClipPlane);
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, int width, int height) const {
    // One missing dimension replaces both, so the aspect never mixes two sources.
    if (width <= 0 || height <= 0) {
        const EngineSettings& s = Engine::Current().settings();
        width = s.screenWidth;
        height = s.screenHeight;
    }
    float w = static_cast<float>(width), h = static_cast<float>(height);
    glm::vec4 clip = projectionMatrix(w / h) * viewMatrix() * glm::vec4(world, 1.0f);
    // Measured along the view direction rather than taken from clip depth, so it is negative
    // behind the camera. Callers should test it, because in perspective such a point still gets
    // mirrored pixel coordinates.
    float distance = glm::dot(world - transform()->position(), transform()->forward());
    // In perspective, w is the view depth; a point level with the camera has no projection, and
    // dividing would give infinities.
    if (std::fabs(clip.w) < 1e-12f) return {0.0f, 0.0f, distance};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // Maps -1..1 to pixels: ndc.x 0.5 on a 1920-pixel width gives 0.75 × 1920 = 1440.
    return {(ndc.x * 0.5f + 0.5f) * w, (ndc.y * 0.5f + 0.5f) * h, distance};
}

// ---- VirtualCamera -----------------------------------------------------------------------------

void VirtualCamera::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("priority", priority);
    f("follow", follow);
    f("lookAt", lookAt);
    f("followOffset", followOffset);
    f("followInTargetSpace", followInTargetSpace);
    f("followDamping", followDamping);
    f("lookAtOffset", lookAtOffset);
}

void VirtualCamera::OnEnable() {
    Engine::Current().Module<CameraSystem>().Add(this);
}

void VirtualCamera::OnDisable() {
    if (CameraSystem* s = ExistingSystem()) s->Remove(this);
}

bool VirtualCamera::IsLive() const {
    CameraSystem* s = ExistingSystem();
    if (!s) return false;
    for (CameraBrain* b : s->brains())
        if (b->activeVirtualCamera() == this) return true;
    return false;
}

void VirtualCamera::UpdateState(float dt) {
    Transform* self = transform();
    glm::vec3 position = self->position();
    if (Transform* target = follow.get()) {
        glm::vec3 offset = followInTargetSpace ? target->rotation() * followOffset : followOffset;
        glm::vec3 desired = target->position() + offset;
        // A new target is joined at once; damping smooths following, not switching.
        if (followDamping > 0.0f && _hasState && _lastFollow == target) {
            // Exponential decay gives the same result for a still target whatever the frame rate.
            // After followDamping seconds about 95% of the gap is closed (1 - e^-3), and a dt of 0
            // moves nothing.
            float k = 1.0f - std::exp(-dt * 3.0f / followDamping);
            position = _position + (desired - _position) * k;
        } else {
            position = desired;
        }
        // Kept only to compare with the next target; it is never dereferenced.
        _lastFollow = target;
    } else {
        _lastFollow = nullptr;
    }
    glm::quat rotation = self->rotation();
    if (Transform* aim = lookAt.get()) {
        glm::vec3 dir = aim->position() + lookAtOffset - position;
        // An aim point on top of the camera gives no direction, so the current rotation is kept.
        if (glm::dot(dir, dir) > 1e-10f) rotation = Quaternion::LookRotation(dir);
    }
    _position = position;
    _rotation = rotation;
    _hasState = true;
    // With neither target set, the transform is left to whatever else moves it, and the stored
    // state just copies it.
    if (follow || lookAt) self->SetPositionAndRotation(position, rotation);
}

// ---- CameraBrain -------------------------------------------------------------------------------

void CameraBrain::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("blendTime", blendTime);
    f("blendEase", blendEase);
    f("ignoreTimeScale", ignoreTimeScale);
}

void CameraBrain::OnEnable() {
    Engine::Current().Module<CameraSystem>().Add(this);
}

void CameraBrain::OnDisable() {
    if (CameraSystem* s = ExistingSystem()) s->Remove(this);
}

void CameraBrain::Tick(const std::vector<VirtualCamera*>& cameras, float dt) {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : cameras) {
        // On equal priority the larger activation number wins, which is the camera enabled last.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->_activation > best->_activation))
            best = v;
    }
    Transform* t = transform();
    Camera* camera = GetComponent<Camera>();
    if (best != _live.get()) {
        // With nothing live before, there is no pose to blend from, so the first camera is a cut.
        bool hadLive = _live.get() != nullptr || _blending;
        if (best && hadLive && blendTime > 0.0f) {
            // Blend from where the camera is now (a blend in progress is frozen where it was).
            _fromPosition = t->position() - (camera ? camera->_appliedShake : glm::vec3(0.0f));
            _fromRotation = t->rotation();
            // A plain switch keeps the outgoing camera as a moving start point. Interrupting a
            // blend drops it, so the new blend starts from the frozen pose and does not jump.
            _from = _blending ? nullptr : _live.get();
            _blendElapsed = 0.0f;
            _blending = true;
        } else {
            _blending = false;
            _from.Reset();
        }
        _live.Reset(best);
    }
    if (!best) {
        _blending = false;
        return;
    }
    glm::vec3 position = best->_position;
    glm::quat rotation = best->_rotation;
    if (_blending) {
        // Time advances in the same tick that starts the blend, so the camera already moves on
        // that frame.
        _blendElapsed += dt;
        if (_blendElapsed >= blendTime) {
            _blending = false;
            _from.Reset();
        } else {
            float w = EaseEvaluate(blendEase, _blendElapsed / blendTime);
            VirtualCamera* from = _from.get();
            // A disabled camera no longer updates its pose, so the pose frozen at the switch
            // stands in for it.
            bool fromLive = from && from->isActiveAndEnabled();
            glm::vec3 fromPosition = fromLive ? from->_position : _fromPosition;
            glm::quat fromRotation = fromLive ? from->_rotation : _fromRotation;
            position = fromPosition + (position - fromPosition) * w;
            rotation = Quaternion::Slerp(fromRotation, rotation, w);
        }
    }
    t->SetPositionAndRotation(position, rotation);
    // Tells the system's shake pass that the position was just rewritten and no longer contains
    // the previous offset.
    if (camera) camera->_posedThisFrame = true;
}

// ---- CameraSystem ------------------------------------------------------------------------------

CameraSystem::CameraSystem(Engine& engine) : _engine(engine) {
    // The constraints aim things the cameras look at: they run first.
    _engine.Module<ConstraintSystem>();
    _engine.AddPhaseHandler(FramePhase::Constraints, [this] { Tick(); });
}

void CameraSystem::Add(Camera* c) {
    AddOnce(_cameras, c);
}
void CameraSystem::Remove(Camera* c) {
    RemoveFrom(_cameras, c);
}
void CameraSystem::Add(VirtualCamera* v) {
    // Enabling again takes a fresh number, so the camera wins ties, and clears its state, so it
    // snaps to its target instead of gliding from an old pose.
    v->_activation = _nextActivation++;
    v->_hasState = false;
    AddOnce(_virtuals, v);
}
void CameraSystem::Remove(VirtualCamera* v) {
    RemoveFrom(_virtuals, v);
}
void CameraSystem::Add(CameraBrain* b) {
    AddOnce(_brains, b);
}
void CameraSystem::Remove(CameraBrain* b) {
    RemoveFrom(_brains, b);
}

void CameraSystem::Tick() {
    const TimeState& time = _engine.time();
    for (Camera* c : _cameras) c->_posedThisFrame = false;
    // Following runs in scaled time even when a brain ignores the time scale: at scale 0 a blend
    // goes on while damped following stands still.
    for (VirtualCamera* v : _virtuals) v->UpdateState(time.deltaTime);
    for (CameraBrain* b : _brains)
        b->Tick(_virtuals, b->ignoreTimeScale ? time.unscaledDeltaTime : time.deltaTime);
    for (Camera* c : _cameras) {
        // The applied offset counts too: after a shake ends, one more pass must take its last
        // offset off.
        bool idle = c->_shakeOffset == glm::vec3(0.0f) && c->_appliedShake == glm::vec3(0.0f);
        if (idle) continue;
        Transform* t = c->transform();
        // Removes last frame's offset unless a brain already overwrote it; otherwise shakes would
        // pile up. An unposed camera at x 5 with 1 applied and a new offset of 0.5 has base 4 and
        // ends at 4.5.
        glm::vec3 base = c->_posedThisFrame ? t->position() : t->position() - c->_appliedShake;
        t->SetPosition(base + c->_shakeOffset);
        c->_appliedShake = c->_shakeOffset;
    }
}

}  // namespace engine
