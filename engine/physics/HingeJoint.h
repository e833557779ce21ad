#pragma once

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Rigidbody;
struct JointProxy;

/// The motor of a hinge: it drives the hinge towards `targetVelocity` (degrees/s) with at most `force`
/// (N·m). With `freeSpin` it only accelerates and never brakes.
struct JointMotor {
    float targetVelocity = 0.0f;
    float force = 0.0f;
    bool freeSpin = false;
    void Fields(FieldVisitor& f);
};

/// Joins the body on its object to `connectedBody` (or to the world when none) so that it only turns
/// about `axis` through `anchor` (both in the object's local space). The joint is made when both bodies
/// are simulated; the connected anchor is taken from the poses at that moment. The joined bodies do not
/// collide with each other.
class HingeJoint final : public Component {
public:
    ~HingeJoint() override;
    bool ReceivesFrameHooks() const override { return false; }

    Rigidbody* connectedBody() const { return _connectedBody.get(); }
    void SetConnectedBody(Rigidbody* body);
    glm::vec3 anchor() const { return _anchor; }
    void SetAnchor(const glm::vec3& a);
    glm::vec3 axis() const { return _axis; }
    void SetAxis(const glm::vec3& a);
    bool useMotor() const { return _useMotor; }
    /// Switching the motor off leaves the hinge free: it keeps its speed until drag or contacts slow it.
    void SetUseMotor(bool value);
    JointMotor motor() const { return _motor; }
    void SetMotor(const JointMotor& m);

    /// The hinge's angle (degrees) and angular speed (degrees/s) about its axis, relative to the
    /// connected body; 0 while the joint is not made.
    float angle() const;
    float velocity() const;

    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend struct PhysicsImpl;
    void Changed(bool rebuild);

    JointProxy* _proxy = nullptr;
    Ref<Rigidbody> _connectedBody;
    glm::vec3 _anchor{0.0f};
    glm::vec3 _axis{1.0f, 0.0f, 0.0f};
    bool _useMotor = false;
    JointMotor _motor;
};

}  // namespace engine
