/*
 * Compares the x positions of the player's character and the roof, and starts, prolongs or ends
 * the character's wall run accordingly.
 */
#include "game/character/Roof.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"
#include "game/player/Player.h"

namespace {
const engine::TypeRegistration<Roof, KVBehaviour> kType{"Roof", {{"CheckGround", &Roof::CheckGround}}};
}

void Roof::Fields(engine::FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("groundMaxX", groundMaxX);
}

void Roof::CheckGround() {
    Character* character = PLAYER->character.get();
    if (!character) return;
    const float x = character->transform()->position().x;
    const float roofX = transform()->position().x;
    // With the roof at 10 and groundMaxX 4, x = 14 is still on top, 14.5 is the right wall and 5.5
    // the left.
    if (x > roofX + groundMaxX) {
        character->WallRun(true);
    } else if (x < roofX - groundMaxX) {
        character->WallRun(false);
    } else {
        character->EndWallRun();
    }
}
