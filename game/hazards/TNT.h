#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"
#include "game/damage/ADamageable.h"

/// An explosive barrel: a damaging object's contact or particles, or a kill, blow it up once. It harms
/// nothing itself; its explosion template carries whatever damage the blast does.
class TNT : public ADamageable {
public:
    static constexpr const char* _killerTag = "Killer";

    engine::Ref<engine::GameObject> _explosionFx;
    engine::Ref<engine::Transform> _explosionSpawn;

    void Fields(engine::FieldVisitor& f) override;
    void PlanCopies(engine::CopyPlan& plan) const override;

    /// The base kill (haptic, onKilled), then the explosion.
    void Kill() override;
    /// Sound, light camera shake, the barrel hidden and the explosion created under the map; once.
    void Explode();
    bool hasExploded() const { return _hasExploded; }

protected:
    void OnCollisionEnter(const engine::Collision& collision) override;
    void OnParticleCollision(engine::GameObject* other) override;

private:
    bool _hasExploded = false;
};
