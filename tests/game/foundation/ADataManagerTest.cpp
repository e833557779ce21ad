/*
 * Checks how ADataManager stores values of several kinds on top of PlayerPrefs. The tests write
 * through one of the two and read through the other, which pins down both the raw key and the raw
 * stored form that existing saves depend on. Reads take a default, and the tests show when it is
 * used: for an absent key, for a value of another kind and for text that doesn't parse.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/storage/PlayerPrefs.h"
#include "game/foundation/ADataManager.h"
#include "game/progress/WeaponData.h"
#include "support/EngineTest.h"

using engine::LogLevel;
using engine::PlayerPrefs;

namespace {

using ADataManagerTest = kvtest::EngineTest;

TEST_F(ADataManagerTest, KeysCarryThePrefixAndTheVersionSuffix) {
    EXPECT_EQ(ADataManager::GetKey("LEVEL"), "LEVEL1");
    // The suffix 1 is appended without a separator, so a name that ends in a digit reads like a
    // larger number: NUMCHARACTER3 becomes NUMCHARACTER31.
    EXPECT_EQ(ADataManager::GetKey("NUMCHARACTER3"), "NUMCHARACTER31");
    EXPECT_EQ(ADataManager::GetInt("LEVEL", 1), 1) << "fresh store";
    ADataManager::SetInt("LEVEL", 5);
    // Reading the raw store shows the real key; the default of -1 can't be mistaken for the stored
    // 5.
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", -1), 5);
    EXPECT_FALSE(PlayerPrefs::HasKey("LEVEL"));
    EXPECT_EQ(ADataManager::GetInt("LEVEL", 1), 5);
    EXPECT_TRUE(ADataManager::HasKey("LEVEL"));
    ADataManager::DeleteKey("LEVEL");
    EXPECT_FALSE(PlayerPrefs::HasKey("LEVEL1"));
}

TEST_F(ADataManagerTest, BooleansAreTheIntegersOneAndZero) {
    ADataManager::SetBool("RATED", true);
    EXPECT_EQ(PlayerPrefs::GetInt("RATED1", -1), 1);
    ADataManager::SetBool("RATED", false);
    EXPECT_EQ(PlayerPrefs::GetInt("RATED1", -1), 0);
    struct Case {
        int stored;
        bool read;
    };
    // Just the exact value 1 reads as true; 2 and -1 read as false. The default passed in is true,
    // so a false result must come from the stored number.
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        PlayerPrefs::SetInt("FLAG1", c.stored);
        EXPECT_EQ(ADataManager::GetBool("FLAG", true), c.read) << "stored " << c.stored;
    }
    EXPECT_TRUE(ADataManager::GetBool("ABSENT", true));
    EXPECT_FALSE(ADataManager::GetBool("ABSENT", false));
}

TEST_F(ADataManagerTest, FloatsStringsAndOtherKinds) {
    ADataManager::SetFloat("VOLUME", 0.75f);
    ADataManager::SetString("PSEUDO", "Kai");
    EXPECT_EQ(ADataManager::GetFloat("VOLUME", 1.0f), 0.75f);
    EXPECT_EQ(ADataManager::GetString("PSEUDO", "Player"), "Kai");
    EXPECT_EQ(ADataManager::GetString("VOLUME", "none"), "none")
        << "a float read as a string gives the default";
    // The reverse mismatch: text read as an integer also falls back to the default.
    EXPECT_EQ(ADataManager::GetInt("PSEUDO", 7), 7);
}

TEST_F(ADataManagerTest, ObjectsAreCompactJsonInDeclaredOrder) {
    // With no stored value the default text "{}" is parsed; it sets no field, so weaponName keeps
    // its initial None.
    WeaponData fresh = ADataManager::GetObject<WeaponData>("PLAYERWEAPON", "{}");
    EXPECT_EQ(fresh.weaponName, WeaponName::None);
    ADataManager::SetObject("PLAYERWEAPON", WeaponData{WeaponName::Shuriken});
    // The enum is written as its number, 7 for Shuriken, so renumbering WeaponName would change
    // what existing saves mean.
    EXPECT_EQ(PlayerPrefs::GetString("PLAYERWEAPON1"), R"({"weaponName":7})");
    EXPECT_EQ(ADataManager::GetObject<WeaponData>("PLAYERWEAPON", "{}").weaponName, WeaponName::Shuriken);

    // Listed with "rewarded" first, but std::map sorts its keys, so "banner" leads in the stored
    // text.
    std::map<std::string, double> sums{{"rewarded", 0.25}, {"banner", 1.5}};
    ADataManager::SetObject("SUMS", sums);
    EXPECT_EQ(PlayerPrefs::GetString("SUMS1"), R"({"banner":1.5,"rewarded":0.25})");
    EXPECT_EQ((ADataManager::GetObject<std::map<std::string, double>>("SUMS", "{}")), sums);

    ADataManager::SetArray("STEPS", std::vector<int>{3, 1});
    EXPECT_EQ(ADataManager::GetArray<int>("STEPS", "{}"), (std::vector<int>{3, 1}));
}

TEST_F(ADataManagerTest, DamagedObjectTextGivesDefaultsAndNamesTheKey) {
    // Among the cases are a truncated object, text that isn't JSON, a name where the enum's number
    // belongs and an array at the root.
    for (const char* stored : {"{\"weaponName\":", "garbage", "{\"weaponName\":\"Axe\"}", "[7]", ""}) {
        SCOPED_TRACE(stored);
        // Cleared for each case, so that the count of one error below belongs to this text alone.
        logs().Clear();
        PlayerPrefs::SetString("PLAYERWEAPON1", stored);
        EXPECT_EQ(ADataManager::GetObject<WeaponData>("PLAYERWEAPON", "{}").weaponName, WeaponName::None);
        ASSERT_EQ(logs().Count(LogLevel::Error), 1);
        // The message carries the suffixed key, which is the one to look up in the store.
        EXPECT_TRUE(logs().Contains("'PLAYERWEAPON1'"));
    }
    PlayerPrefs::SetString("SUMS1", "{\"a\":");
    EXPECT_TRUE((ADataManager::GetObject<std::map<std::string, double>>("SUMS", "{}")).empty());
}

TEST_F(ADataManagerTest, DeleteAllOnlyWhenForced) {
    ADataManager::SetInt("LEVEL", 3);
    // Written straight to PlayerPrefs with another ending, so ADataManager's own suffix can't
    // match it.
    PlayerPrefs::SetInt("OTHERVERSION2", 1);
    ADataManager::DeleteAll(false);
    EXPECT_TRUE(ADataManager::HasKey("LEVEL"));
    ADataManager::DeleteAll(true);
    EXPECT_FALSE(ADataManager::HasKey("LEVEL"));
    EXPECT_FALSE(PlayerPrefs::HasKey("OTHERVERSION2")) << "every key, whatever its version";
    ADataManager::ForceSave();
}

}  // namespace
