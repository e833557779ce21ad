#pragma once

#include "engine/core/Layers.h"
#include "game/core/KVBehaviour.h"

/// A trigger zone that hurts what enters it: a collider whose object's layer is in `targetLayers` makes
/// the nearest damageable on its object or above take `damageAmount`.
class AreaDamage : public KVBehaviour {
public:
    float damageAmount = 0.0f;
    engine::LayerMask targetLayers;

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override { return KVBehaviour::ResetForReuse(); }

protected:
    void OnTriggerEnter(engine::Collider* other) override;
};
