#pragma once

#include <glm/glm.hpp>

#include "game/core/KVBehaviour.h"

/// Spins its object at a constant rate about its own axes, in scaled time, while enabled.
class AutoRotate : public KVBehaviour {
public:
    /// Degrees per second about the object's own x, y and z axes.
    glm::vec3 _angularVelocity{0.0f};

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override { return KVBehaviour::ResetForReuse(); }

protected:
    void Update() override;
};
