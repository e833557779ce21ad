/*
 * Copies the clip dictionaries of the two sound folders into name-keyed tables when the component
 * wakes, replacing whatever the tables held, so that later lookups need no loading.
 */
#include "services/sound/SoundResourcesManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/TypeRegistry.h"
#include "game/foundation/AResourcesManager.h"

namespace {
const engine::TypeRegistration<SoundResourcesManager, engine::Behaviour> kType{"SoundResourcesManager"};

template <class Dictionary>
void Fill(StringMap<engine::Ref<engine::AudioClip>>& table, const Dictionary& loaded) {
    table.clear();
    // If a name came twice, emplace would keep the first clip.
    for (const auto& [name, clip] : loaded) table.emplace(name, clip);
}
}  // namespace

void SoundResourcesManager::Awake() {
    Fill(effects, AResourcesManager::LoadDictionary<engine::AudioClip>("Sounds/Effects"));
    Fill(musics, AResourcesManager::LoadDictionary<engine::AudioClip>("Sounds/Musics"));
}
