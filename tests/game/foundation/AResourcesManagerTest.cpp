/*
 * Checks the resource loaders of AResourcesManager against small files written for each test:
 * loading a folder into a dictionary, a numbered series, a single asset and a JSON object. The
 * file registers its own asset kind and importer during static initialisation, before any test
 * runs. Whether the loaders write their summary line depends on a static callback that returns a
 * bit mask, so a test that reads those lines sets the callback first.
 */
#include <gtest/gtest.h>

#include "engine/core/TypeRegistry.h"
#include "game/foundation/AResourcesManager.h"
#include "support/AssetFiles.h"

using engine::LogLevel;
using engine::Object;
using engine::TextAsset;

namespace {

// A clip kind of this test's own, standing for the sound clips.
class SoundClip : public Object {};
const engine::TypeRegistration<SoundClip> kClipType{"SoundClip"};
// The lambda runs once while the constant is initialised, which registers the importer. It ignores
// the file's content, so an empty .sclip file is enough to give a SoundClip.
const bool kImporter = [] {
    engine::Resources::RegisterImporter({{".sclip"}, [](const std::filesystem::path&, std::string&) {
                                             return std::unique_ptr<Object>(std::make_unique<SoundClip>());
                                         }});
    return true;
}();

// The defaults 1 and false differ from the 4 and true in the JSON file, so a value that was read
// can be told from one that was left alone.
struct Tuning {
    int count = 1;
    bool loud = false;
    void Fields(engine::FieldVisitor& f) {
        f("count", count);
        f("loud", loud);
    }
};

// The files hold two traps: the name Jump occurs in two folders, and the Map series has no number
// 3.
class AResourcesManagerTest : public kvtest::AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        WriteResource("Sounds/Effects/Jump.sclip", "");
        WriteResource("Sounds/Effects/Hit.sclip", "");
        WriteResource("Sounds/Effects/Old/Jump.sclip", "");
        WriteResource("Maps/Map1.txt", "one");
        WriteResource("Maps/Map2.txt", "two");
        WriteResource("Maps/Map4.txt", "four");
        WriteResource("Data/tuning.json", R"({"count":4,"loud":true})");
    }
    void LoaderLog(bool on) {
        // The callback is static and outlives this call, so it captures the flag by value.
        AResourcesManager::activeLogsSource = [on] { return on ? 1 : 0; };
    }
};

TEST_F(AResourcesManagerTest, LoadDictionaryKeepsTheLaterOfTwoNamesAndCountsEntries) {
    LoaderLog(true);
    auto clips = AResourcesManager::LoadDictionary<SoundClip>("Sounds/Effects");
    // Three clips are on disk, but two share the name Jump, which leaves two entries.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips.begin()->first, "Hit");
    // In path order the clips are Hit, Jump and Old/Jump, so index 2 is the last. The pointers are
    // compared, which also requires both loads to hand out the same object.
    EXPECT_EQ(clips["Jump"].get(), engine::Resources::LoadAll<SoundClip>("Sounds/Effects")[2])
        << "Old/Jump comes later in path order and replaces Jump";
    EXPECT_EQ(logs().Count(LogLevel::Info, "[KV - Ressource Loader] [Sounds/Effects] : 2 SoundClip load !"),
              1);
    EXPECT_TRUE(AResourcesManager::LoadDictionary<SoundClip>("Sounds/None").empty());
    EXPECT_TRUE(logs().Contains("[KV - Ressource Loader] [Sounds/None] : 0 SoundClip load !"));
}

TEST_F(AResourcesManagerTest, LoaderLineOnlyWithItsLogBit) {
    // The masks 0, 2 and 4 lack the lowest bit and log nothing; 1 and 3 have it and log one line,
    // so the other bits make no difference.
    for (int bits : {0, 2, 4, 1, 3}) {
        SCOPED_TRACE(bits);
        logs().Clear();
        AResourcesManager::activeLogsSource = [bits] { return bits; };
        AResourcesManager::LoadDictionary<SoundClip>("Sounds/Effects");
        EXPECT_EQ(logs().Count("[KV - Ressource Loader]"), (bits & 1) ? 1 : 0);
    }
    // An empty callback must count as a mask of 0 and must not be called.
    AResourcesManager::activeLogsSource = nullptr;
    logs().Clear();
    AResourcesManager::LoadDictionary<SoundClip>("Sounds/Effects");
    EXPECT_EQ(logs().Count("[KV - Ressource Loader]"), 0) << "off without a configuration";
}

TEST_F(AResourcesManagerTest, LoadIteratorStopsAtTheFirstMissingNumber) {
    LoaderLog(true);
    // Counting from 1 finds Map1 and Map2, then stops at the missing Map3; Map4 exists but is not
    // reached. Starting at 3 below therefore gives an empty list.
    auto maps = AResourcesManager::LoadIterator<TextAsset>("Maps/Map", 1);
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[1]->text(), "two");
    EXPECT_TRUE(logs().Contains("[KV - Ressource Loader] [Maps/Map] : 2 TextAsset load !"));
    EXPECT_TRUE(AResourcesManager::LoadIterator<TextAsset>("Maps/Map", 3).empty());
}

TEST_F(AResourcesManagerTest, LoadAndLoadJson) {
    LoaderLog(true);
    EXPECT_EQ(AResourcesManager::Load<TextAsset>("Maps/Map4")->text(), "four");
    EXPECT_EQ(AResourcesManager::Load<TextAsset>("Maps/Map9"), nullptr);
    Tuning t = AResourcesManager::LoadJson<Tuning>("Data/tuning");
    EXPECT_EQ(t.count, 4);
    EXPECT_TRUE(t.loud);
    // A missing file gives a default-built object and a log line, so a caller can't tell it from a
    // file that holds the defaults.
    Tuning missing = AResourcesManager::LoadJson<Tuning>("Data/none");
    EXPECT_EQ(missing.count, 1);
    EXPECT_TRUE(logs().Contains("[KV - Ressource Loader] [JSON]: Data/none not found !"));
}

}  // namespace
