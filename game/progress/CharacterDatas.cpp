/*
 * Finds catalogue entries by character id and decides from the saved level whether a character is
 * unlocked.
 */
#include "game/progress/CharacterDatas.h"

#include "engine/core/TypeRegistry.h"
#include "engine/ui/Sprite.h"
#include "game/progress/DataManager.h"

using namespace engine;

namespace {
const TypeRegistration<CharacterDatas, KVBehaviour> kType{"CharacterDatas"};
}

void CharacterStats::Fields(FieldVisitor& f) {
    f("characterId", characterId);
    f("level", level);
    f("sprite", sprite);
    f("skillSprites", skillSprites);
}

void CharacterDatas::Fields(FieldVisitor& f) {
    KVSingleton::Fields(f);
    f("_characterStats", _characterStats);
}

// The pointer leads into `_characterStats` itself, so it must not be kept across a change to that
// vector.
const CharacterStats* CharacterDatas::GetCharacterStats(int ID) const {
    for (const CharacterStats& stats : _characterStats)
        if (stats.characterId == ID) return &stats;
    return nullptr;
}

bool CharacterDatas::GetIsUnlockedCharacter(int ID) const {
    const CharacterStats* stats = GetCharacterStats(ID);
    // For an entry of level 5, a saved 4 gives false and a saved 5 gives true. Without a
    // DataManager the answer is false.
    return stats && DATAMANAGER && DATAMANAGER->GetLevel() >= stats->level;
}
