/*
 * Turns animation clip events into sound effects: a clip names an operation, the registration
 * table maps that name to a private method, and the method plays an effect at a slightly random
 * pitch. Without a sound manager the methods do nothing.
 */
#include "game/character/SoundCharacter.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"
#include "game/player/Player.h"
#include "game/sound/Sounds.h"

using namespace engine;

// Being a static member gives this initialiser access to the private methods; a constant in an
// unnamed namespace could not take their addresses.
const TypeRegistration<SoundCharacter, KVBehaviour> SoundCharacter::kType{
    "SoundCharacter",
    {{"SoundFootstep", &SoundCharacter::SoundFootstep},
     {"SoundAttackSpear", &SoundCharacter::SoundAttackSpear},
     {"SoundSword", &SoundCharacter::SoundSword},
     {"SoundJump", &SoundCharacter::SoundJump},
     {"SoundYari", &SoundCharacter::SoundYari}}};

void SoundCharacter::SoundFootstep() {
    // Asks the current player's character, not this object's own, so footsteps are silent without
    // a player and while that character is a fireball.
    Character* character = PLAYER ? PLAYER->character.get() : nullptr;
    if (!character || character->IsFireball) return;
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("Footstep2", 0.2f, Random::Range(0.8f, 1.2f));
}

void SoundCharacter::SoundAttackSpear() {
    if (SoundManager* sounds = Sounds())
        sounds->PlayEffect("SwordSwipe" + std::to_string(Random::Range(1, 5)), 1.0f,
                           Random::Range(0.8f, 1.2f), transform(), 50.0f, false,
                           std::to_string(GetInstanceID()));
}

void SoundCharacter::SoundSword() {
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("swordslice", 0.9f, Random::Range(1.0f, 1.2f));
}

void SoundCharacter::SoundJump() {
    if (SoundManager* sounds = Sounds())
        sounds->PlayEffect("JumpMan" + std::to_string(Random::Range(0, 6)), 0.9f, Random::Range(1.0f, 1.2f));
}

void SoundCharacter::SoundYari() {
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect("SwordSwipe1", 0.9f, Random::Range(1.0f, 1.2f));
}
