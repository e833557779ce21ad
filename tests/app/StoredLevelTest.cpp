#include <sqlite3.h>

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "app/GameRun.h"
#include "engine/storage/PlayerPrefs.h"

using namespace engine;

namespace {

// Writes one row of the preference store as a damaged or hand-edited file could hold it: type 0 (int)
// with any SQL value, or another type number.
void WriteRawRow(const std::filesystem::path& store, const std::string& key, int type,
                 const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.string().c_str(), &db), SQLITE_OK);
    const std::string sql = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES ('" + key + "', " +
                            std::to_string(type) + ", " + value + ")";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

struct StoredLevel {
    const char* name;
    int type;
    const char* value;
};

// A bad stored level never stops the game: it logs one error naming the key, plays level 1 and saves a
// valid level, and the rest of the store is kept.
TEST(StoredLevel, ABadLevelPlaysLevelOneAndSavesAValidLevel) {
    const StoredLevel cases[] = {
        {"zero", 0, "0"},
        {"negative", 0, "-5"},
        {"null", 0, "NULL"},
        {"text", 0, "'seven'"},
        {"blob", 0, "x'00ff'"},
        {"two to the 40", 0, "1099511627776"},
        {"stored as text", 2, "'3'"},
        {"stored as a float", 1, "2.5"},
        {"unknown type", 7, "3"},
    };
    for (const StoredLevel& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::TempFolder dir;
        const std::filesystem::path data = dir.path / "data";
        {
            EngineSettings settings;
            settings.dataDir = data;
            Engine store(settings);
            PlayerPrefs::SetInt("NUMCHARACTER1", 1);
        }
        WriteRawRow(data / "prefs.sqlite", "LEVEL1", c.type, c.value);

        const kvtest::GameRun run =
            kvtest::RunGame("--data-dir '" + data.string() + "'", dir.path / "out.txt");
        ASSERT_FALSE(run.signalled) << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("level 1: "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("'LEVEL1'"), std::string::npos) << "the error names the key\n"
                                                                  << run.output;

        EngineSettings settings;
        settings.dataDir = data;
        Engine after(settings);
        const int saved = PlayerPrefs::GetInt("LEVEL1", -1);
        EXPECT_TRUE(saved == 1 || saved == 2) << saved;
        EXPECT_EQ(PlayerPrefs::GetInt("NUMCHARACTER1", 0), 1) << "the rest of the store stays";
    }
}

// The highest level stays the highest after a win instead of wrapping to a negative one, and the next
// start plays it again.
TEST(StoredLevel, TheHighestLevelDoesNotWrapAfterAWin) {
    kvtest::TempFolder dir;
    const std::filesystem::path data = dir.path / "data";
    {
        EngineSettings settings;
        settings.dataDir = data;
        Engine store(settings);
        PlayerPrefs::SetInt("LEVEL1", INT_MAX);
    }
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        const kvtest::GameRun run =
            kvtest::RunGame("--data-dir '" + data.string() + "'", dir.path / "out.txt");
        ASSERT_FALSE(run.signalled) << run.output;
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("level 2147483647: "), std::string::npos) << run.output;
        EngineSettings settings;
        settings.dataDir = data;
        Engine after(settings);
        EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1", -1), INT_MAX);
    }
}

}  // namespace
