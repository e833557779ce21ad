/*
 * Scores a challenge by counting unlocked characters. UpdateAchievement hands the panel's
 * templates and the saved data to CountUnlocked and overwrites the score with the result, so
 * repeated refreshes do not add up.
 */
#include "menus/challenges/AchievementUnlockCharacter.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/progress/DataManager.h"
#include "menus/screens/MenuHome.h"
#include "menus/selection/MenuCharacterSelection.h"

using namespace engine;

namespace {
const TypeRegistration<AchievementUnlockCharacter, Achievement> kType{"AchievementUnlockCharacter"};

// The templates of the home screen's character panel, in list order.
const std::vector<Ref<Character>>& PanelCharacters() {
    // Precondition: the game, its home screen and its character selection all exist.
    return KVBehaviour::GAME->menuHome->menuCharacterSelection->Characters();
}
}  // namespace

void AchievementUnlockCharacter::Fields(FieldVisitor& f) {
    Achievement::Fields(f);
    f("useCountOnly", useCountOnly);
    f("characterIds", characterIds);
}

void AchievementUnlockCharacter::UpdateAchievement() {
    _data.score = CountUnlocked(PanelCharacters(), *DATAMANAGER);
}

int AchievementUnlockCharacter::CountUnlocked(const std::vector<Ref<Character>>& characters,
                                              DataManager& data) const {
    int count = 0;
    for (const Ref<Character>& character : characters) {
        if (!character || !data.IsUnlockNumCharacter(character->id)) continue;
        const bool listed =
            std::find(characterIds.begin(), characterIds.end(), character->id) != characterIds.end();
        // With characters 1, 2 and 3 unlocked and `characterIds` holding 2, 3 and 3, the count is
        // 2; with `useCountOnly` it is 3.
        if (useCountOnly || listed) ++count;
    }
    return count;
}
