/*
 * Creates objects with box, sphere or capsule colliders for physics tests, and records the
 * contacts they receive. The three builders share one pattern: create, place, shape the collider,
 * then let WithBody add the body. A ContactRecorder on an object counts each hook and can also
 * write it to a log, which several recorders may share to show the order of events across objects.
 */
#include "support/PhysicsScene.h"

using namespace engine;

namespace kvtest {

namespace {
GameObject* WithBody(GameObject* go, BodyKind body) {
    // Without a body the object keeps only its collider.
    if (body == BodyKind::None) return go;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetIsKinematic(body == BodyKind::Kinematic);
    return go;
}
}  // namespace

GameObject* MakeBox(const std::string& name, const glm::vec3& position, const glm::vec3& size, BodyKind body,
                    bool trigger) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    // The body comes last, once the collider has its size and trigger flag.
    return WithBody(go, body);
}

GameObject* MakeSphere(const std::string& name, const glm::vec3& position, float radius, BodyKind body,
                       bool trigger) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetIsTrigger(trigger);
    return WithBody(go, body);
}

GameObject* MakeCapsule(const std::string& name, const glm::vec3& position, float radius, float height,
                        BodyKind body, bool trigger) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetRadius(radius);
    capsule->SetHeight(height);
    capsule->SetIsTrigger(trigger);
    return WithBody(go, body);
}

void ContactRecorder::Write(const char* hook, const GameObject* other) {
    // The log is optional and the counters work without it. An entry reads like
    // "Ball.TriggerEnter(Floor)", with "?" for a null object.
    if (log) log->push_back(gameObject()->name() + "." + hook + "(" + (other ? other->name() : "?") + ")");
}

void ContactRecorder::OnTriggerEnter(Collider* other) {
    ++triggerEnter;
    // Grows on each enter and is not reduced on exit, so a collider that enters twice is listed
    // twice.
    triggerOthers.push_back(other);
    Write("TriggerEnter", other->gameObject());
}
void ContactRecorder::OnTriggerStay(Collider* other) {
    ++triggerStay;
    Write("TriggerStay", other->gameObject());
}
void ContactRecorder::OnTriggerExit(Collider* other) {
    ++triggerExit;
    Write("TriggerExit", other->gameObject());
}
void ContactRecorder::OnCollisionEnter(const Collision& c) {
    ++collisionEnter;
    // Enter, stay and exit all overwrite this, so it holds the latest of the three.
    lastCollision = c;
    Write("CollisionEnter", c.gameObject);
}
void ContactRecorder::OnCollisionStay(const Collision& c) {
    ++collisionStay;
    lastCollision = c;
    Write("CollisionStay", c.gameObject);
}
void ContactRecorder::OnCollisionExit(const Collision& c) {
    ++collisionExit;
    lastCollision = c;
    Write("CollisionExit", c.gameObject);
}

}  // namespace kvtest
