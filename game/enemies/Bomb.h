#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

/// The explosive a kamikaze samurai carries. It explodes once: a camera shake, the bomb hidden and an
/// explosion effect left in the level map; what the blast does comes from the effect's template.
class Bomb : public KVBehaviour {
public:
    // Level data.
    engine::Ref<engine::GameObject> _explosionFx;

    bool hasExploded() const { return _hasExploded; }

    void Fields(engine::FieldVisitor& f) override;
    void PlanCopies(engine::CopyPlan& plan) const override;
    /// Further calls do nothing.
    void Explode();

private:
    bool _hasExploded = false;
};
