#pragma once

#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "game/core/KVSingleton.h"

namespace engine {
class Sprite;
}

/// One entry of the character catalogue.
struct CharacterStats {
    int characterId = 0;
    /// The saved level from which the character counts as unlocked by level.
    int level = 0;
    engine::Ref<engine::Sprite> sprite;
    std::vector<engine::Ref<engine::Sprite>> skillSprites;

    void Fields(engine::FieldVisitor& f);
};

/// The character catalogue, one per scene.
class CharacterDatas : public KVSingleton<CharacterDatas> {
public:
    void Fields(engine::FieldVisitor& f) override;

    /// The first entry of that id, or nullptr.
    const CharacterStats* GetCharacterStats(int ID) const;
    /// The saved level has reached the entry's unlock level; false when there is no such entry.
    bool GetIsUnlockedCharacter(int ID) const;
    const std::vector<CharacterStats>& GetListCharacterStats() const { return _characterStats; }

    std::vector<CharacterStats> _characterStats;
};
