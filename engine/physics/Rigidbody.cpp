/*
 * Connects a rigid body component to its Bullet body, which is reachable through `_proxy` while
 * the component is registered with the physics world. Enabling registers the component, and
 * disabling or destroying it unregisters it. Setters store the value in a field first, and those
 * that affect the body's setup then report the change to the world. Velocities live in the Bullet
 * body while a proxy exists and in fields otherwise. Forces first flush pending world changes and
 * have no effect on a kinematic or unregistered body.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsImpl.h"

namespace engine {

namespace {
const TypeRegistration<Rigidbody, Component> kRigidbodyType{"Rigidbody"};

// True as soon as a proxy exists, even if its body is not in the world; the pose getters therefore
// also test `inWorld`.
bool Simulated(const BodyProxy* p) {
    return p != nullptr;
}

// Forces need the body's current mass and shape: bring the world up to date first.
bool ReadyForForces(BodyProxy* p) {
    if (!p) return false;
    PhysicsWorld::Get().impl().Flush();
    return !p->kinematic;
}
}  // namespace

// The engine or its physics module may already be gone at teardown, so both lookups accept null
// instead of going through `PhysicsWorld::Get()`.
Rigidbody::~Rigidbody() {
    if (!_proxy) return;
    Engine* engine = Engine::CurrentOrNull();
    if (PhysicsWorld* world = engine ? engine->FindModule<PhysicsWorld>() : nullptr)
        world->impl().RemoveBody(this);
}

// Without a proxy the new value just stays in its field. Mass and kinematic changes ask for a
// rebuild, constraint changes do not.
void Rigidbody::PropertiesChanged(bool rebuild) {
    if (_proxy) PhysicsWorld::Get().impl().BodyChanged(this, rebuild);
}

void Rigidbody::SetMass(float value) {
    // Keeps the mass above zero, because Bullet treats a zero mass as a static body: `SetMass(0)`
    // stores 1e-7.
    _mass = std::max(value, 1e-7f);
    PropertiesChanged(true);
}
void Rigidbody::SetDrag(float value) {
    _drag = std::max(0.0f, value);
}
void Rigidbody::SetAngularDrag(float value) {
    _angularDrag = std::max(0.0f, value);
}
void Rigidbody::SetUseGravity(bool value) {
    _useGravity = value;
}
void Rigidbody::SetIsKinematic(bool value) {
    // Setting the same value again must not cost a rebuild.
    if (_isKinematic == value) return;
    _isKinematic = value;
    PropertiesChanged(true);
}
void Rigidbody::SetConstraints(RigidbodyConstraints value) {
    _constraints = value;
    PropertiesChanged(false);
}
void Rigidbody::SetFreezeRotation(bool value) {
    // Clears the rotation bits before optionally setting them, so the other constraint bits
    // survive either way.
    int bits = static_cast<int>(_constraints) & ~static_cast<int>(RigidbodyConstraints::FreezeRotation);
    if (value) bits |= static_cast<int>(RigidbodyConstraints::FreezeRotation);
    SetConstraints(static_cast<RigidbodyConstraints>(bits));
}

glm::vec3 Rigidbody::velocity() const {
    return Simulated(_proxy) ? ToGlm(_proxy->body->getLinearVelocity()) : _velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (!Simulated(_proxy)) {
        _velocity = v;
        return;
    }
    // A registered kinematic body drops the write, while an unregistered one stores it above
    // regardless of the flag.
    if (_isKinematic) return;
    _proxy->body->setLinearVelocity(ToBt(v));
    // Bullet does not integrate a sleeping body, so it has to be woken for the new velocity to
    // show.
    _proxy->body->activate(true);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return Simulated(_proxy) ? ToGlm(_proxy->body->getAngularVelocity()) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (!Simulated(_proxy)) {
        _angularVelocity = w;
        return;
    }
    if (_isKinematic) return;
    _proxy->body->setAngularVelocity(ToBt(w));
    _proxy->body->activate(true);
}

glm::vec3 Rigidbody::position() const {
    if (!Simulated(_proxy) || !_proxy->inWorld) return transform()->position();
    // The Bullet body's origin is the centre of mass, so the offset is undone to get the object's
    // origin. Unrotated, with an offset of (0, 1, 0) and the body at (0, 5, 0), the result is (0,
    // 4, 0).
    btTransform pose = _proxy->body->getWorldTransform() * _proxy->comOffset.inverse();
    return ToGlm(pose.getOrigin());
}

glm::quat Rigidbody::rotation() const {
    if (!Simulated(_proxy) || !_proxy->inWorld) return transform()->rotation();
    return ToGlm(_proxy->body->getWorldTransform().getRotation());
}

void Rigidbody::MovePosition(const glm::vec3& p) {
    transform()->SetPosition(p);
}
void Rigidbody::MoveRotation(const glm::quat& q) {
    transform()->SetRotation(q);
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (!Simulated(_proxy) || !_proxy->inWorld) return transform()->position();
    return ToGlm(_proxy->body->getWorldTransform().getOrigin());
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (!ReadyForForces(_proxy)) return;
    btRigidBody* body = _proxy->body.get();
    switch (mode) {
        case ForceMode::Force:
            body->applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            // Bullet divides by mass, so multiplying first cancels it: with mass 2, an
            // acceleration of 3 becomes a force of 6. `VelocityChange` does the same with an
            // impulse.
            body->applyCentralForce(ToBt(force * _mass));
            break;
        case ForceMode::Impulse:
            body->applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            body->applyCentralImpulse(ToBt(force * _mass));
            break;
    }
    body->activate(true);
}

void Rigidbody::AddRelativeForce(const glm::vec3& force, ForceMode mode) {
    AddForce(transform()->TransformDirection(force), mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    if (!ReadyForForces(_proxy)) return;
    btRigidBody* body = _proxy->body.get();
    // Bullet expects the lever arm from the centre of mass in world axes. It is taken after the
    // flush, which may change the body.
    btVector3 rel = ToBt(position) - body->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force:
            body->applyForce(ToBt(force), rel);
            break;
        case ForceMode::Acceleration:
            body->applyForce(ToBt(force * _mass), rel);
            break;
        case ForceMode::Impulse:
            body->applyImpulse(ToBt(force), rel);
            break;
        case ForceMode::VelocityChange:
            body->applyImpulse(ToBt(force * _mass), rel);
            break;
    }
    body->activate(true);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (!ReadyForForces(_proxy)) return;
    btRigidBody* body = _proxy->body.get();
    switch (mode) {
        case ForceMode::Force:
            body->applyTorque(ToBt(torque));
            break;
        case ForceMode::Impulse:
            body->applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            // Writing the velocity directly bypasses inertia and also Bullet's own angular factor,
            // so the factor is applied here to keep frozen axes still.
            body->setAngularVelocity(body->getAngularVelocity() + ToBt(torque) * body->getAngularFactor());
            break;
        case ForceMode::Acceleration:
            // Summed in the proxy instead of Bullet's torque accumulator, so repeated calls add
            // up.
            _proxy->pendingAngularAcceleration += torque;
            break;
    }
    body->activate(true);
}

void Rigidbody::AddRelativeTorque(const glm::vec3& torque, ForceMode mode) {
    AddTorque(transform()->TransformDirection(torque), mode);
}

void Rigidbody::AddExplosionForce(float explosionForce, const glm::vec3& explosionPosition,
                                  float explosionRadius, float upwardsModifier, ForceMode mode) {
    if (!ReadyForForces(_proxy)) return;
    glm::vec3 com = worldCenterOfMass();
    // The nearest point of the solid colliders sets the distance; without any, the centre of mass
    // stands in for them.
    float distance = Mathf::Infinity;
    for (const ColliderProxy* c : _proxy->solids)
        distance =
            std::min(distance, glm::length(c->collider->ClosestPoint(explosionPosition) - explosionPosition));
    if (_proxy->solids.empty()) distance = glm::length(com - explosionPosition);
    // A radius of zero or less means no limit and no falloff. Otherwise force 100 with radius 10
    // at distance 2.5 gives 75, and returning beyond the radius prevents a negative, pulling
    // force.
    if (explosionRadius > 0.0f && distance > explosionRadius) return;
    float magnitude =
        explosionRadius > 0.0f ? explosionForce * (1.0f - distance / explosionRadius) : explosionForce;
    // Lowering the centre tilts the push upwards without changing the falloff. With the explosion
    // at the origin, the centre of mass at (3, 0, 0) and a modifier of 4, the direction is (0.6,
    // 0.8, 0).
    glm::vec3 apparentCentre = explosionPosition - Vector3::up * upwardsModifier;
    glm::vec3 direction = Vector3::Normalized(com - apparentCentre);
    AddForce(direction * magnitude, mode);
}

void Rigidbody::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("mass", _mass);
    f("drag", _drag);
    f("angularDrag", _angularDrag);
    f("useGravity", _useGravity);
    f("isKinematic", _isKinematic);
    f("constraints", _constraints);
    f("interpolation", _interpolation);
}

// Refuses reuse while a proxy still exists, before the base class resets anything. The members
// reset here are those that `Fields` does not visit.
bool Rigidbody::ResetForReuse() {
    if (_proxy || !Component::ResetForReuse()) return false;
    _maxAngularVelocity = kDefaultMaxAngularVelocity;
    _velocity = _angularVelocity = glm::vec3(0.0f);
    return true;
}

void Rigidbody::OnEnable() {
    PhysicsWorld::Get().impl().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (_proxy) PhysicsWorld::Get().impl().RemoveBody(this);
}

}  // namespace engine
