#pragma once

// The finish line needs the live character's position and run speed. Until the character class is in
// the build, this stand-in carries just that; once game/character/Character.h exists it is used instead
// and this file can go.
#if __has_include("game/character/Character.h")
#include "game/character/Character.h"
#else
#include "game/foundation/KVBehaviour.h"

class Character : public KVBehaviour {
public:
    float runSpeed = 25.0f;
};
#endif
