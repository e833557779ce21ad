#pragma once

#include <vector>

#include "game/core/KVBehaviour.h"

namespace engine {
class Collider;
}

/// Switches its colliders off at its first frame.
class RoofCollider : public KVBehaviour {
public:
    std::vector<engine::Ref<engine::Collider>> colliders;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void Start() override;
};
