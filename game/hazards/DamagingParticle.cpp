#include "game/hazards/DamagingParticle.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/CopyPlan.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "game/damage/ADamageable.h"
#include "game/flow/Game.h"
#include "game/obstacles/ObstacleInteractif.h"
#include "game/sound/Sounds.h"

using namespace engine;

namespace {
const TypeRegistration<DamagingParticle, KVBehaviour> kType{"DamagingParticle"};
}

void DamagingParticle::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("thisParticle", thisParticle);
    f("fxOnCollision", fxOnCollision);
}

void DamagingParticle::OnParticleCollision(GameObject* other) {
    if (!other) return;
    bool hitSomething = false;
    if (ADamageable* damageable = other->GetComponentInParent<ADamageable>()) {
        damageable->TakeDamage(1.0f);
        if (SoundManager* sounds = Sounds()) sounds->PlayEffect("hit", 0.4f, Random::Range(0.8f, 1.2f));
        hitSomething = true;
    }
    if (ObstacleInteractif* lever = other->GetComponentInParent<ObstacleInteractif>()) {
        lever->GetActived();
        hitSomething = true;
    }
    GameObject* effect = nullptr;
    _events.clear();
    if (thisParticle && fxOnCollision && thisParticle->GetCollisionEvents(other, _events) > 0) {
        effect = Instantiate(fxOnCollision->gameObject(), _events.front().intersection, glm::quat(1, 0, 0, 0),
                             Game::LevelParent());
    }
    // The effect goes in every case: a stream on something damageable would otherwise leave one under
    // the map for every particle.
    if (effect) Object::Destroy(effect, EFFECT_LIFETIME);
    if (hitSomething) return;
    Object::Destroy(gameObject(), EMITTER_LIFETIME);
}

void DamagingParticle::PlanCopies(CopyPlan& plan) const {
    if (!thisParticle || !fxOnCollision) return;
    // Each particle bursts once at most, so no more effects live than particles leave in their lifetime,
    // plus one destroyed during the frame that makes the next.
    const ParticleSystem& p = *thisParticle;
    float emitted = std::max(0.0f, p.rateOverTime) * EFFECT_LIFETIME;
    int burst = 0;
    for (const ParticleBurst& b : p.bursts) burst += std::max(0, b.count);
    const float cycles = p.looping && p.duration > 0.0f ? std::ceil(EFFECT_LIFETIME / p.duration) : 1.0f;
    emitted += static_cast<float>(burst) * cycles;
    const float bounded = std::min(emitted, static_cast<float>(std::max(0, p.maxParticles)));
    plan.Add(fxOnCollision.get(), static_cast<size_t>(std::ceil(bounded)) + 1);
}
