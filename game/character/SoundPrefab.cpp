/*
 * Plays the effect named after its clip once at Start, at a random pitch, with the instance id as
 * key; audio must be set, as its name is read.
 */
#include "game/character/SoundPrefab.h"

#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/TypeRegistry.h"
#include "game/sound/Sounds.h"

using namespace engine;

namespace {
const TypeRegistration<SoundPrefab, KVBehaviour> kType{"SoundPrefab"};
}

void SoundPrefab::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("audio", audio);
}

void SoundPrefab::Start() {
    if (SoundManager* sounds = Sounds())
        sounds->PlayEffect(audio->name(), 1.0f, Random::Range(0.8f, 1.2f), std::to_string(GetInstanceID()));
}
