/*
 * Gives the asset tests a data asset and three behaviours whose members range over plain values,
 * lists, nested structs and references. A FieldVisitor reaches the editor-set members through
 * Fields, which pairs each with a text key, while Awake adds the object's name and class to the
 * shared log. Tests can so compare loaded values and the order of waking.
 */
#pragma once

// Registered classes used by the asset tests.

#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace attest {

enum class Mode { Walk = 0, Run = 1, Fly = 2 };

struct Part {
    int count = 0;
    glm::vec4 tint{1.0f, 1.0f, 1.0f, 1.0f};
    void Fields(engine::FieldVisitor& f) {
        f("count", count);
        f("tint", tint);
    }
};

class AtConfig : public engine::DataAsset {
public:
    float speed = 1.0f;
    std::string label;
    // Refers to its own class, so assets can form a chain or even a loop.
    engine::Ref<AtConfig> next;
    void Fields(engine::FieldVisitor& f) override {
        f("speed", speed);
        f("label", label);
        f("next", next);
    }
};

/// Wake-ups in order, as "object:Class".
std::vector<std::string>& WakeLog();

class AtBody : public engine::Behaviour {
public:
    float mass = 1.0f;
    void Fields(engine::FieldVisitor& f) override { f("mass", mass); }
    void Awake() override { WakeLog().push_back(gameObject()->name() + ":AtBody"); }
};

class AtEarly : public engine::Behaviour {
public:
    int ExecutionOrder() const override { return -5; }
    void Awake() override { WakeLog().push_back(gameObject()->name() + ":AtEarly"); }
};

class AtMover : public engine::Behaviour {
public:
    // Editor-set.
    float speed = 0.0f;
    int lives = 3;
    bool flying = false;
    std::string title;
    Mode mode = Mode::Walk;
    glm::vec3 offset{0.0f};
    glm::vec4 color{1.0f};
    // The glm constructor takes w first, so this is the identity rotation.
    glm::quat turn{1.0f, 0.0f, 0.0f, 0.0f};
    engine::AnimationCurve curve;
    std::vector<int> steps;
    std::vector<Part> parts;
    engine::Ref<engine::GameObject> targetObject;
    engine::Ref<engine::Transform> targetTransform;
    engine::Ref<AtBody> body;
    std::vector<engine::Ref<AtBody>> bodies;
    engine::Ref<AtConfig> config;
    engine::Ref<engine::GameObject> prefab;
    engine::LayerMask targets;

    // Run-time.
    int hits = 0;
    // Not listed in Fields, like the other run-time members.
    engine::Event<> onHit;
    int awakeCount = 0;
    // Copied during Awake, so a test can tell whether the object was already placed when it woke.
    glm::vec3 positionAtAwake{0.0f};

    void Fields(engine::FieldVisitor& f) override;
    void Awake() override {
        ++awakeCount;
        positionAtAwake = transform()->position();
        WakeLog().push_back(gameObject()->name() + ":AtMover");
    }
};

}  // namespace attest
