#pragma once

// Builders and recorders for physics tests and benchmarks.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace kvtest {

enum class BodyKind { None, Dynamic, Kinematic };

/// An active object at `position` with a box collider of `size`, optionally a trigger and a body.
engine::GameObject* MakeBox(const std::string& name, const glm::vec3& position, const glm::vec3& size,
                            BodyKind body = BodyKind::None, bool trigger = false);
engine::GameObject* MakeSphere(const std::string& name, const glm::vec3& position, float radius,
                               BodyKind body = BodyKind::None, bool trigger = false);
engine::GameObject* MakeCapsule(const std::string& name, const glm::vec3& position, float radius,
                                float height, BodyKind body = BodyKind::None, bool trigger = false);

/// Counts the contact and trigger hooks its object receives and writes them to a shared log as
/// "<object>.<Hook>(<other object>)".
class ContactRecorder : public engine::Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
    int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
    engine::Collision lastCollision;
    std::vector<engine::Collider*> triggerOthers;

    void OnTriggerEnter(engine::Collider* other) override;
    void OnTriggerStay(engine::Collider* other) override;
    void OnTriggerExit(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& c) override;
    void OnCollisionStay(const engine::Collision& c) override;
    void OnCollisionExit(const engine::Collision& c) override;

private:
    void Write(const char* hook, const engine::GameObject* other);
};

}  // namespace kvtest
