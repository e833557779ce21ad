#pragma once

#include "game/core/KVBehaviour.h"
#include "services/KVManager.h"
#include "services/sound/SoundManager.h"

/// The sound manager, or none where a map runs without the services hub (a map previewed on its own):
/// obstacles then move in silence.
inline SoundManager* ObstacleSound() {
    return KVBehaviour::KVMANAGER ? KVBehaviour::KVMANAGER->soundManager() : nullptr;
}
