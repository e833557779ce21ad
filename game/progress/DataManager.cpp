/*
 * Gives the rest of the game typed access to the saved progress: level, characters, skins, weapon,
 * name, coins and shop items. The accessors keep no copy; each call goes through ADataManager, so
 * a value set here is what the next read finds. On waking it also writes the unlocks listed in the
 * scene. Only the level is checked and repaired when read; the other getters rely on their
 * defaults when nothing is stored.
 */
#include "game/progress/DataManager.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "game/foundation/ADataManager.h"
#include "game/foundation/KvIntExtensions.h"

namespace {
const engine::TypeRegistration<DataManager, KVBehaviour> kType{"DataManager"};
// Ties this class to the shared DATAMANAGER slot, through which Player loads and saves its weapon.
const KVBehaviour::SceneSlot<DataManager> kSlot{KVBehaviour::DATAMANAGER};
}

// These texts are the keys of existing saves, so changing one loses the progress stored under it.
// NUMCHARACTER and SHOP serve twice: alone they hold a number, and with a number appended, as in
// "NUMCHARACTER3", they hold the unlock flag of that entry.
const std::string DataManager::LEVEL = "LEVEL";
const std::string DataManager::NUMCHARACTER = "NUMCHARACTER";
const std::string DataManager::NUMCHARACTERSKINSELECTED = "NUMCHARACTERSKINSELECTED";
const std::string DataManager::NUMCHARACTERSKINUNLOCKED = "NUMCHARACTERSKINUNLOCKED";
const std::string DataManager::PLAYERWEAPON = "PLAYERWEAPON";
const std::string DataManager::NUMCHARACTERCLONE = "NUMCHARACTERCLONE";
const std::string DataManager::PSEUDO = "PSEUDO";
const std::string DataManager::COINS = "COINS";
const std::string DataManager::SHOP = "SHOP";
const int DataManager::DEFAULT_LEVEL = 1;
const int DataManager::MAX_SKIN_INDEX = 9;

void DataManager::Fields(engine::FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("unlockedCharacterNumbers", unlockedCharacterNumbers);
    f("unlockedCharacterNicknames", unlockedCharacterNicknames);
}

void DataManager::Awake() {
    KVBehaviour::Awake();
    PutUnlocksInPlace();
}

// Unlocks are only ever added: taking an entry out of a list later does not lock again what an
// earlier start has saved.
void DataManager::PutUnlocksInPlace() {
    // Only missing or different values are written: after the first start this writes nothing.
    for (int num : unlockedCharacterNumbers) {
        const std::string key = NUMCHARACTER + std::to_string(num);
        if (ADataManager::GetInt(key, 0) != 1) ADataManager::SetInt(key, 1);
    }
    for (const std::string& nickname : unlockedCharacterNicknames) {
        const std::string key = NUMCHARACTERSKINUNLOCKED + nickname;
        if (ADataManager::GetInt(key, 0) != MAX_SKIN_INDEX) ADataManager::SetInt(key, MAX_SKIN_INDEX);
    }
}

int DataManager::GetLevel() {
    // A missing level is a new game, not damage, so the default is returned without an error or a
    // write.
    if (!ADataManager::HasKey(LEVEL)) return DEFAULT_LEVEL;
    if (ADataManager::HoldsInt(LEVEL)) {
        const int level = ADataManager::GetInt(LEVEL, DEFAULT_LEVEL);
        if (level >= DEFAULT_LEVEL) return level;
    }
    // The level indexes the map list: a damaged value restarts at the first level, once, and the rest
    // of the saved progress stays.
    engine::Log::Error("[DataManager] The value stored under '{}' is not a level of {} or more; playing level {}",
                       ADataManager::GetKey(LEVEL), DEFAULT_LEVEL, DEFAULT_LEVEL);
    ADataManager::SetInt(LEVEL, DEFAULT_LEVEL);
    return DEFAULT_LEVEL;
}

int DataManager::NextLevel() {
    const int current = GetLevel();
    // Goes through GetLevel, so a new game moves from 1 to 2 and a damaged value is repaired
    // before it is raised. At the largest int the level stays put.
    const int level = KvIntExtensions::SaturatingIncrement(current);
    ADataManager::SetInt(LEVEL, level);
    return level;
}

int DataManager::PrevLevel() {
    // Never goes below the first level: from 1, the larger of 1 and 0 is 1.
    const int level = std::max(DEFAULT_LEVEL, GetLevel() - 1);
    ADataManager::SetInt(LEVEL, level);
    return level;
}

int DataManager::GetNumCharacter() {
    return ADataManager::GetInt(NUMCHARACTER, 0);
}
void DataManager::SetNumCharacter(int num) {
    ADataManager::SetInt(NUMCHARACTER, num);
}
void DataManager::UnlockNumCharacter(int num) {
    ADataManager::SetInt(NUMCHARACTER + std::to_string(num), 1);
}

bool DataManager::IsUnlockNumCharacter(int num) {
    // Character 0 is unlocked before the test, so it counts as unlocked even in an empty save.
    // This makes the query write to the store at each call.
    ADataManager::SetInt(NUMCHARACTER + std::to_string(0), 1);
    return ADataManager::GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

int DataManager::GetNumCharacterSkinSelected(const std::string& characterName) {
    return ADataManager::GetInt(NUMCHARACTERSKINSELECTED + characterName, 0);
}
void DataManager::SetNumCharacterSkinSelected(const std::string& characterName, int num) {
    ADataManager::SetInt(NUMCHARACTERSKINSELECTED + characterName, num);
}
int DataManager::GetNumCharacterSkinUnlocked(const std::string& characterName) {
    return ADataManager::GetInt(NUMCHARACTERSKINUNLOCKED + characterName, 0);
}
// The skin's key ends up holding 9, the same value PutUnlocksInPlace writes for a listed nickname.
void DataManager::UnlockAllSkins(const std::string& characterName) {
    for (int i = 0; i <= MAX_SKIN_INDEX; ++i)
        ADataManager::SetInt(NUMCHARACTERSKINUNLOCKED + characterName, i);
}

int DataManager::GetNumCharacterClone() {
    // The default here is 1, while the main character defaults to 0, so a new save starts with two
    // different numbers.
    return ADataManager::GetInt(NUMCHARACTERCLONE, 1);
}
void DataManager::SetNumCharacterClone(int num) {
    ADataManager::SetInt(NUMCHARACTERCLONE, num);
}

WeaponData DataManager::PlayerWeapon() {
    // With nothing stored, the empty object leaves the WeaponData fields at their defaults.
    return ADataManager::GetObject<WeaponData>(PLAYERWEAPON, "{}");
}
void DataManager::SetPlayerWeapon(const WeaponData& value) {
    ADataManager::SetObject(PLAYERWEAPON, value);
}

std::string DataManager::GetPseudo() {
    return ADataManager::GetString(PSEUDO, "Player");
}
void DataManager::SetPseudo(const std::string& pseudo) {
    ADataManager::SetString(PSEUDO, pseudo);
}
int DataManager::GetCoinsNumber() {
    return ADataManager::GetInt(COINS, 0);
}
// Adds to the stored balance rather than replacing it: with 50 stored, passing 20 saves 70, and a
// negative amount spends coins.
void DataManager::SetCoinsNumber(int coins) {
    ADataManager::SetInt(COINS, GetCoinsNumber() + coins);
}
int DataManager::GetNumItem() {
    return ADataManager::GetInt(SHOP, 0);
}
void DataManager::SetNumItem(int num) {
    ADataManager::SetInt(SHOP, num);
}
void DataManager::UnlockNumItem(int num) {
    ADataManager::SetInt(SHOP + std::to_string(num), 1);
}
bool DataManager::IsUnlockNumItem(int num) {
    // Only a stored 1 counts as unlocked; a missing flag reads as 0. Unlike characters, no item is
    // unlocked by the query itself.
    return ADataManager::GetInt(SHOP + std::to_string(num), 0) == 1;
}
