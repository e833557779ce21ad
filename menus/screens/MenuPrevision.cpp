#include "menus/screens/MenuPrevision.h"

#include "engine/core/TypeRegistry.h"
#include "game/flow/Game.h"
#include "game/progress/CharacterDatas.h"
#include "game/progress/DataManager.h"
#include "menus/screens/MenuWin.h"

using namespace engine;

namespace {
const TypeRegistration<MenuPrevision, AMenu> kType{"MenuPrevision"};

// The first catalogue entry still locked (and, with `fromLevel`, unlocked by a level at or above it).
const CharacterStats* FirstLocked(const CharacterDatas* catalogue, DataManager* data, const int* fromLevel) {
    if (!catalogue || !data) return nullptr;
    for (const CharacterStats& stats : catalogue->GetListCharacterStats()) {
        if (fromLevel && stats.level < *fromLevel) continue;
        if (!data->IsUnlockNumCharacter(stats.characterId)) return &stats;
    }
    return nullptr;
}
}  // namespace

void MenuPrevision::OnEnable() {
    DataManager* data = DATAMANAGER.get();
    const CharacterDatas* catalogue = CharacterDatas::Instance();
    const int level = data ? data->GetLevel() : 1;
    // A locked character would keep the panel up as its forecast; every character is unlocked when the
    // game starts, so none is found and the default content takes over.
    const CharacterStats* next = FirstLocked(catalogue, data, &level);
    if (!next) next = FirstLocked(catalogue, data, nullptr);
    if (next) return;
    if (GAME && GAME->menuWin) GAME->menuWin->ShowDefault();
}
