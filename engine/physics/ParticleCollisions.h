#pragma once

#include <glm/glm.hpp>

#include "engine/fx/ParticleSystem.h"

namespace engine {

/// The world's answer to a particle's move from `from` to `to`: the nearest non-trigger collider within
/// `layerMask` that the segment crosses (one that the particle starts inside is not reported). The
/// object hit is the collider's body's object, else the collider's own. The physics world installs it
/// as the particle systems' collision query.
bool ParticleSegmentCast(const glm::vec3& from, const glm::vec3& to, int layerMask, ParticleHit& hit);

}  // namespace engine
