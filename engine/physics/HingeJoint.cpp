/*
 * Holds a hinge's settings and passes them on to PhysicsImpl, which is told when the joint is
 * enabled, changed or removed. Setters store the value first and then call Changed: the connected
 * body, anchor and axis ask for a rebuild, the motor settings do not. The angle and speed are read
 * from the live constraint and bodies and converted from radians to degrees.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {
const TypeRegistration<HingeJoint, Component> kHingeType{"HingeJoint"};
}

void JointMotor::Fields(FieldVisitor& f) {
    f("targetVelocity", targetVelocity);
    f("force", force);
    f("freeSpin", freeSpin);
}

HingeJoint::~HingeJoint() {
    if (!_proxy) return;
    // The engine or its physics module may be gone by now, so each step of the lookup can end in
    // null.
    Engine* engine = Engine::CurrentOrNull();
    if (PhysicsWorld* world = engine ? engine->FindModule<PhysicsWorld>() : nullptr)
        world->impl().RemoveJoint(this);
}

void HingeJoint::Changed(bool rebuild) {
    if (_proxy) PhysicsWorld::Get().impl().JointChanged(this, rebuild);
}

void HingeJoint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = body;
    Changed(true);
}
void HingeJoint::SetAnchor(const glm::vec3& a) {
    _anchor = a;
    Changed(true);
}
void HingeJoint::SetAxis(const glm::vec3& a) {
    _axis = a;
    Changed(true);
}
void HingeJoint::SetUseMotor(bool value) {
    _useMotor = value;
    Changed(false);
}
void HingeJoint::SetMotor(const JointMotor& m) {
    _motor = m;
    Changed(false);
}

float HingeJoint::angle() const {
    if (!_proxy || !_proxy->constraint) return 0.0f;
    return _proxy->constraint->getHingeAngle() * Mathf::Rad2Deg;
}

float HingeJoint::velocity() const {
    if (!_proxy || !_proxy->constraint || !_proxy->a) return 0.0f;
    glm::vec3 axis = Vector3::Normalized(transform()->TransformDirection(_axis));
    glm::vec3 w = ToGlm(_proxy->a->body->getAngularVelocity());
    // Without a second body the other side is the world, which stands still. Bodies turning at 3
    // and 1 rad/s about the axis give 2 rad/s, about 115 degrees/s.
    if (_proxy->b) w -= ToGlm(_proxy->b->body->getAngularVelocity());
    return glm::dot(w, axis) * Mathf::Rad2Deg;
}

void HingeJoint::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("connectedBody", _connectedBody);
    f("anchor", _anchor);
    f("axis", _axis);
    f("useMotor", _useMotor);
    f("motor", _motor);
}

void HingeJoint::OnEnable() {
    PhysicsWorld::Get().impl().AddJoint(this);
}

void HingeJoint::OnDisable() {
    if (_proxy) PhysicsWorld::Get().impl().RemoveJoint(this);
}

}  // namespace engine
