/*
 * Supplies the sounds and the sticking logic called by the projectile classes. The body's
 * kinematic flag is the record of being stuck: StickInto sets it and HasStuck reads it back, so no
 * separate state is kept here.
 */
#include "game/projectiles/ProjectileHelpers.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/KVBehaviour.h"
#include "game/enemies/Samurai.h"
#include "game/sound/Sounds.h"

using namespace engine;

namespace projectiles {

void PlaySound(std::string_view soundName, float volume, float pitchMin, float pitchMax) {
    if (SoundManager* sounds = Sounds())
        sounds->PlayEffect(soundName, volume, Random::Range(pitchMin, pitchMax));
}

bool HitSamurai(const Collision& collision) {
    return collision.gameObject && collision.gameObject->GetComponent<Samurai>() != nullptr;
}

void StickInto(Rigidbody* rb, Transform* projectile, const Collision& collision) {
    if (rb) rb->SetIsKinematic(true);
    if (collision.transform) projectile->SetParent(collision.transform);
}

// A null body counts as not stuck, even after StickInto has attached the projectile.
bool HasStuck(const Rigidbody* rb) {
    return rb && rb->isKinematic();
}

void PlayImpactSound(bool onSamurai) {
    if (onSamurai) {
        PlaySound("hit", 0.4f, 0.9f, 1.1f);
    } else {
        PlaySound("woodtap", 1.0f, 0.9f, 1.1f);
    }
}

}  // namespace projectiles
