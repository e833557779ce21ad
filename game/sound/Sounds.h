#pragma once

#include "game/core/KVBehaviour.h"
#include "services/KVManager.h"
#include "services/sound/SoundManager.h"

/// The sound manager, or none where gameplay runs without the services hub or without its sound manager
/// (a map previewed on its own): callers then stay silent.
inline SoundManager* Sounds() {
    const KVManager* hub = KVBehaviour::KVMANAGER.get();
    return hub ? hub->soundManager() : nullptr;
}
