#pragma once

#include "engine/core/TypeRegistry.h"
#include "game/core/KVBehaviour.h"

/// Plays footstep, weapon-swing and jump sounds when the character's animation clips call its
/// operations by name.
class SoundCharacter : public KVBehaviour {
public:
    bool ResetForReuse() override { return KVBehaviour::ResetForReuse(); }

private:
    // Registers the clip-event operations, which stay private to the class.
    static const engine::TypeRegistration<SoundCharacter, KVBehaviour> kType;

    void SoundFootstep();
    void SoundAttackSpear();
    void SoundSword();
    void SoundJump();
    void SoundYari();
};
