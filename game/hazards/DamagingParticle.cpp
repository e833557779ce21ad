#include "game/hazards/DamagingParticle.h"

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
    if (hitSomething) return;
    if (effect) Object::Destroy(effect, EFFECT_LIFETIME);
    Object::Destroy(gameObject(), EMITTER_LIFETIME);
}
