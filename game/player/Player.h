#pragma once

#include "engine/core/Object.h"
#include "game/foundation/KVBehaviour.h"

class Character;

class Player : public KVBehaviour {
public:
    /// The live character; none before the first spawn.
    engine::Ref<Character> character;
};
