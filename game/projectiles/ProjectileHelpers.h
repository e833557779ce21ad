#pragma once

#include <string_view>

#include "engine/physics/Collision.h"

namespace engine {
class Rigidbody;
class Transform;
}  // namespace engine

/// What the thrown projectiles share: their sounds and how they stick into what they hit.
namespace projectiles {

/// Plays `soundName` through the hub's sound manager, flat, at a pitch drawn in [pitchMin, pitchMax].
void PlaySound(std::string_view soundName, float volume, float pitchMin, float pitchMax);
/// Whether the object hit carries a samurai.
bool HitSamurai(const engine::Collision& collision);
/// The body stops simulating and the projectile rides on the object hit from now on.
void StickInto(engine::Rigidbody* rb, engine::Transform* projectile, const engine::Collision& collision);
/// Whether the projectile whose body is `rb` has stuck into something: it stays there, whatever touches it
/// afterwards.
bool HasStuck(const engine::Rigidbody* rb);
/// "hit" on a samurai, "woodtap" on anything else.
void PlayImpactSound(bool onSamurai);

}  // namespace projectiles
