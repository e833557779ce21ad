/*
 * Finds the strike point from the caster's pose at the moment of the call.
 */
#include "game/abilities/Strike.h"

#include "engine/core/Transform.h"
#include "game/character/Character.h"

glm::vec3 StrikePoint(const Character* caster) {
    const engine::Transform* body = caster->transform();
    return body->position() + body->forward() * kStrikeReach;
}
