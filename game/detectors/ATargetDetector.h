#pragma once

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/core/KVBehaviour.h"

/// Looks around its object every physics step and keeps the transform of what its owner should go
/// after, or nothing. Disabling it freezes the last result.
class ATargetDetector : public KVBehaviour {
public:
    /// The layers that count as targets.
    engine::LayerMask targetedLayers;
    /// The result of the latest search.
    engine::Ref<engine::Transform> currentTarget;

    void Fields(engine::FieldVisitor& f) override;
    void FixedUpdate() override;

protected:
    ATargetDetector() = default;

    virtual engine::Transform* SearchForTarget() = 0;
};
