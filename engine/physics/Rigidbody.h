#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace engine {

struct BodyProxy;

/// How a force or torque is applied (the host's numbering).
enum class ForceMode {
    /// Continuous force (N), applied over the next step; depends on mass.
    Force = 0,
    /// Instant impulse (N·s); depends on mass.
    Impulse = 1,
    /// Instant change of velocity; ignores mass.
    VelocityChange = 2,
    /// Continuous acceleration over the next step; ignores mass.
    Acceleration = 5,
};

/// Frozen axes of a body, in world axes (bit values as the host stores them).
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
inline bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<int>(set) & static_cast<int>(flag)) == static_cast<int>(flag);
}

/// Kept for the data; the engine does not interpolate poses between steps.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

/// A simulated body. The colliders on its object and below it (down to the next body) form its shape.
/// A dynamic body writes its pose to the transform after each physics step; a transform written by code
/// moves the body at the next step. A kinematic body follows its transform and pushes dynamic bodies.
/// Velocities are in world space: units/s and radians/s. Fast bodies use continuous collision.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;
    bool ReceivesFrameHooks() const override { return false; }
    bool ResetForReuse() override;

    /// kg, > 0 (default 1).
    float mass() const { return _mass; }
    void SetMass(float value);
    /// Linear drag: after gravity, the velocity is scaled by 1 − drag × dt each step (not below 0;
    /// default 0).
    float drag() const { return _drag; }
    void SetDrag(float value);
    /// Angular drag, the same for the angular velocity (default 0.05).
    float angularDrag() const { return _angularDrag; }
    void SetAngularDrag(float value);
    bool useGravity() const { return _useGravity; }
    void SetUseGravity(bool value);
    bool isKinematic() const { return _isKinematic; }
    void SetIsKinematic(bool value);
    RigidbodyConstraints constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints value);
    bool freezeRotation() const { return HasFlag(_constraints, RigidbodyConstraints::FreezeRotation); }
    void SetFreezeRotation(bool value);
    RigidbodyInterpolation interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation value) { _interpolation = value; }
    /// Angular speed limit in radians/s (default 7, as the host).
    float maxAngularVelocity() const { return _maxAngularVelocity; }
    void SetMaxAngularVelocity(float value) { _maxAngularVelocity = value; }

    /// World-space linear velocity (units/s). Written at once; ignored by a kinematic body, whose
    /// velocity comes from its motion.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    /// World-space angular velocity (radians/s).
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);

    /// The body's pose as of the last step (the transform's when it is not simulated).
    glm::vec3 position() const;
    glm::quat rotation() const;
    /// Moves the body (through its transform) at the next step; a kinematic body sweeps there.
    void MovePosition(const glm::vec3& p);
    void MoveRotation(const glm::quat& q);
    /// World position of the centre of mass.
    glm::vec3 worldCenterOfMass() const;

    /// Adds a world-space force; see ForceMode. Ignored while kinematic or not simulated.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// The same in the body's local axes.
    void AddRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// A world-space force applied at a world point (adds the matching torque).
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    /// Adds a world-space torque (N·m for Force, N·m·s for Impulse, rad/s for VelocityChange).
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    /// An explosion at `explosionPosition`: the force falls off linearly with the distance d from the
    /// centre to the body's closest collider point, `explosionForce` × (1 − d / radius), and is zero
    /// beyond `explosionRadius` (a radius of 0 gives the full force at any distance). It pushes the
    /// centre of mass along the line from the centre, lowered by `upwardsModifier` units, to it.
    void AddExplosionForce(float explosionForce, const glm::vec3& explosionPosition, float explosionRadius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    /// The engine keeps every body awake.
    bool IsSleeping() const { return false; }
    void WakeUp() {}
    void Sleep() {}

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct PhysicsImpl;
    void PropertiesChanged(bool rebuild);

    BodyProxy* _proxy = nullptr;
    float _mass = 1.0f;
    float _drag = 0.0f;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;
    RigidbodyInterpolation _interpolation = RigidbodyInterpolation::None;
    static constexpr float kDefaultMaxAngularVelocity = 7.0f;
    float _maxAngularVelocity = kDefaultMaxAngularVelocity;
    glm::vec3 _velocity{0.0f};
    glm::vec3 _angularVelocity{0.0f};
};

}  // namespace engine
