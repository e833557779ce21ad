#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One point of a contact, seen from the receiving side.
struct ContactPoint {
    /// World position, halfway between the two surfaces.
    glm::vec3 point{0.0f};
    /// Unit normal pointing from the other collider towards this one.
    glm::vec3 normal{0.0f};
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    /// Distance between the surfaces along the normal; negative while they penetrate.
    float separation = 0.0f;
};

/// What a contact hook receives: the other side of the contact. The pointers are valid during the hook
/// only; keep a `Ref` to hold on to them.
struct Collision {
    /// The other collider.
    Collider* collider = nullptr;
    /// The other collider's body, or nullptr for a static collider.
    Rigidbody* rigidbody = nullptr;
    /// The object of the other body, else of the other collider.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    /// Velocity of the other side minus the velocity of this side, before the step (units/s).
    glm::vec3 relativeVelocity{0.0f};
    /// Total impulse the solver applied at the contact during the step, towards this side (N·s).
    glm::vec3 impulse{0.0f};
    /// The touching points; empty on exit.
    std::vector<ContactPoint> contacts;

    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace engine
