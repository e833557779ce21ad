/*
 * Checks the saved-progress component both through its own methods and through the raw PlayerPrefs
 * keys underneath, so that a change of key name or format, which would lose saved games, shows up.
 * The stored names are a base name, then an item number or nickname where there is one, then a
 * closing 1: the level is LEVEL1 and the unlock flag of character 5 is NUMCHARACTER51. The tests
 * create the component in code, except for the last, which loads it from a scene with its unlock
 * lists filled in. Counting logged errors separates a quiet default from a value that was refused.
 */
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/storage/PlayerPrefs.h"
#include "game/core/KVBehaviour.h"
#include "game/progress/DataManager.h"
#include "support/AssetFiles.h"

using engine::GameObject;
using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

class DataManagerTest : public kvtest::AssetTest {
protected:
    DataManager* Make() { return GameObject::Create("DataManager")->AddComponent<DataManager>(); }
};

// With nothing stored each getter falls back to its own default, 1 for the level and the clone
// number and 0 for the other numbers, without logging an error.
TEST_F(DataManagerTest, FreshStore) {
    DataManager* data = Make();
    EXPECT_EQ(data->GetLevel(), 1);
    EXPECT_EQ(data->GetNumCharacter(), 0);
    EXPECT_EQ(data->PlayerWeapon().weaponName, WeaponName::None);
    EXPECT_EQ(data->GetNumCharacterSkinSelected("Ninja"), 0);
    EXPECT_EQ(data->GetNumCharacterClone(), 1);
    EXPECT_EQ(data->GetPseudo(), "Player");
    EXPECT_EQ(data->GetCoinsNumber(), 0);
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

// A stored level that cannot index the map list reads as level 1 with one error naming the key, and is
// replaced by 1, so later reads are quiet.
TEST_F(DataManagerTest, ABadStoredLevelReadsAsOneWithOneError) {
    DataManager* data = Make();
    // The first two are integers below the lowest level. The last two have the wrong type,
    // although 12 and 3 would be good levels if stored as integers.
    const std::function<void()> stores[] = {
        [] { PlayerPrefs::SetInt("LEVEL1", 0); },
        [] { PlayerPrefs::SetInt("LEVEL1", -5); },
        [] { PlayerPrefs::SetString("LEVEL1", "12"); },
        [] { PlayerPrefs::SetFloat("LEVEL1", 3.0f); },
    };
    for (const auto& store : stores) {
        store();
        // Cleared after the store and before the reads, so that the count below covers the two
        // GetLevel calls alone.
        logs().Clear();
        EXPECT_EQ(data->GetLevel(), 1);
        EXPECT_EQ(data->GetLevel(), 1);
        EXPECT_EQ(logs().Count(LogLevel::Error), 1);
        EXPECT_TRUE(logs().Contains("'LEVEL1'"));
        // The fallback of -1 tells a key rewritten to 1 from one that was merely deleted.
        EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", -1), 1);
    }
    // Adding 1 here would overflow a signed int, which is undefined behaviour in C++, so NextLevel
    // has to stay at the maximum.
    PlayerPrefs::SetInt("LEVEL1", std::numeric_limits<int>::max());
    EXPECT_EQ(data->NextLevel(), std::numeric_limits<int>::max()) << "the highest level does not wrap";
}

TEST_F(DataManagerTest, LevelsGoUpByOneAndDownNotBelowOne) {
    DataManager* data = Make();
    EXPECT_EQ(data->NextLevel(), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1"), 2);
    EXPECT_EQ(data->NextLevel(), 3);
    EXPECT_EQ(data->PrevLevel(), 2);
    EXPECT_EQ(data->PrevLevel(), 1);
    // The walk is 1, 2, 3, 2, 1 and then 1 again: the last step down finds the lowest level and
    // leaves it stored.
    EXPECT_EQ(data->PrevLevel(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1"), 1);
}

TEST_F(DataManagerTest, CharacterKeys) {
    DataManager* data = Make();
    // The question writes no key for character 5 but does write one for character 0, so this call
    // changes the store even though it reads like a plain getter.
    EXPECT_FALSE(data->IsUnlockNumCharacter(5));
    EXPECT_EQ(PlayerPrefs::GetInt("NUMCHARACTER01", -1), 1) << "character 0 is marked on every call";
    EXPECT_FALSE(PlayerPrefs::HasKey("NUMCHARACTER51"));
    PlayerPrefs::SetInt("NUMCHARACTER51", 1);
    EXPECT_TRUE(data->IsUnlockNumCharacter(5));
    EXPECT_TRUE(data->IsUnlockNumCharacter(0));

    // Two keys differ by one digit: NUMCHARACTER1 holds the selected character and NUMCHARACTER11
    // the unlock flag of character 1. Selecting a character therefore does not unlock it.
    data->SetNumCharacter(1);
    EXPECT_EQ(PlayerPrefs::GetInt("NUMCHARACTER1"), 1) << "the selected character";
    EXPECT_FALSE(PlayerPrefs::HasKey("NUMCHARACTER11"));
    EXPECT_FALSE(data->IsUnlockNumCharacter(1)) << "the unlock flag of character 1 is another key";
    data->UnlockNumCharacter(1);
    EXPECT_EQ(PlayerPrefs::GetInt("NUMCHARACTER11"), 1);
    EXPECT_EQ(data->GetNumCharacter(), 1);

    // The nickname is part of the key, so a skin chosen for one character leaves the others at 0.
    data->SetNumCharacterSkinSelected("Ninja", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("NUMCHARACTERSKINSELECTEDNinja1"), 3);
    EXPECT_EQ(data->GetNumCharacterSkinSelected("Samurai"), 0);
    // Unlocking all skins stores the single number 9 under the nickname, not one flag for each
    // skin.
    data->UnlockAllSkins("Ninja");
    EXPECT_EQ(PlayerPrefs::GetInt("NUMCHARACTERSKINUNLOCKEDNinja1"), 9);
    EXPECT_EQ(data->GetNumCharacterSkinUnlocked("Ninja"), 9);
    data->SetNumCharacterClone(2);
    EXPECT_EQ(PlayerPrefs::GetInt("NUMCHARACTERCLONE1"), 2);
}

TEST_F(DataManagerTest, EquippedWeaponAndUnusedKeys) {
    DataManager* data = Make();
    // The weapon is kept as JSON text with the enum's number, 7 for Shuriken.
    data->SetPlayerWeapon(WeaponData{WeaponName::Shuriken});
    EXPECT_EQ(PlayerPrefs::GetString("PLAYERWEAPON1"), R"({"weaponName":7})");
    EXPECT_EQ(data->PlayerWeapon().weaponName, WeaponName::Shuriken);
    // The argument is an amount to add and not a new total: 5 and then 3 leave 8. A caller that
    // passed the full balance would count it twice.
    data->SetCoinsNumber(5);
    data->SetCoinsNumber(3);
    EXPECT_EQ(PlayerPrefs::GetInt("COINS1"), 8) << "adds to the count";
    data->UnlockNumItem(2);
    EXPECT_TRUE(data->IsUnlockNumItem(2));
    EXPECT_EQ(PlayerPrefs::GetInt("SHOP21"), 1);
}

TEST_F(DataManagerTest, DamagedWeaponRecordReadsAsNone) {
    DataManager* data = Make();
    // The closing brace is missing. The 7 could still be picked out, but the record is refused as
    // a whole and the error names its key.
    PlayerPrefs::SetString("PLAYERWEAPON1", "{\"weaponName\":7");
    EXPECT_EQ(data->PlayerWeapon().weaponName, WeaponName::None);
    EXPECT_EQ(logs().Count(LogLevel::Error, "PLAYERWEAPON1"), 1);
}

TEST_F(DataManagerTest, UnlockValuesAreInTheStoreFromTheFirstStart) {
    // Written as a scene so that the lists arrive as component fields. The test makes no unlock
    // call, so loading alone has to put the values in the store.
    WriteAsset("Scenes/Game.json",
               R"({"objects": [{"name": "DataManager", "components": [{"type": "DataManager",
        "fields": {"unlockedCharacterNumbers": [0, 1, 2, 7], "unlockedCharacterNicknames": ["Ninja", "Monk"]}}]}]})");
    engine::SceneManager::LoadScene("Game");
    DataManager* data = KVBehaviour::DATAMANAGER.get();
    ASSERT_NE(data, nullptr);
    for (int n : {0, 1, 2, 7}) EXPECT_TRUE(data->IsUnlockNumCharacter(n)) << n;
    // Character 3 lies in the gap between 2 and 7, which shows that the list is taken number by
    // number and not as a range up to its highest entry.
    EXPECT_FALSE(data->IsUnlockNumCharacter(3));
    EXPECT_EQ(data->GetNumCharacterSkinUnlocked("Ninja"), 9);
    EXPECT_EQ(data->GetNumCharacterSkinUnlocked("Monk"), 9);
    EXPECT_EQ(data->GetNumCharacter(), 0) << "the selection itself is untouched";
    EXPECT_EQ(data->GetLevel(), 1);
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

}  // namespace
