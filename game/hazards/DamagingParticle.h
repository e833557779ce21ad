#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "game/core/KVBehaviour.h"

/// A particle emitter whose particles hurt (1 damage), set off interactive obstacles and burst where they
/// hit, each burst for 2 s; a hit on anything else removes the emitter 0.15 s later.
class DamagingParticle : public KVBehaviour {
public:
    static constexpr float EFFECT_LIFETIME = 2.0f;
    static constexpr float EMITTER_LIFETIME = 0.15f;

    engine::Ref<engine::ParticleSystem> thisParticle;
    engine::Ref<engine::ParticleSystem> fxOnCollision;

    void Fields(engine::FieldVisitor& f) override;
    void PlanCopies(engine::CopyPlan& plan) const override;
    bool ResetForReuse() override {
        _events.clear();
        return KVBehaviour::ResetForReuse();
    }

protected:
    void OnParticleCollision(engine::GameObject* other) override;

private:
    std::vector<engine::ParticleCollisionEvent> _events;
};
