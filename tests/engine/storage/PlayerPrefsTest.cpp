/*
 * Checks the SQLite preference store, both through the static PlayerPrefs functions and through
 * PrefsDatabase opened directly on a file. Sets go to disk at once, so tests prove it by reading
 * through a second connection, after RestartEngine, or after a writer process was killed. A store
 * that can't be opened falls back to memory, and a damaged one is set aside and replaced by an
 * empty one, with one error in either case. The helpers near the end define a numbered sequence of
 * writes whose length can be worked out from the stored values.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/storage/PlayerPrefs.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using PlayerPrefsTest = kvtest::EngineTest;

std::filesystem::path StoreFile(const Engine& e) {
    return PrefsModule::StorePath(e.settings());
}

TEST_F(PlayerPrefsTest, TypedValuesAndDefaults) {
    PlayerPrefs::SetInt("i", 42);
    PlayerPrefs::SetFloat("f", 0.25f);
    PlayerPrefs::SetString("s", "text");
    struct Case {
        const char* key;
        int asInt;
        float asFloat;
        std::string asString;
    };
    // A read of another type gives the caller's default (-1, -1.5, "none").
    for (const Case& c : {Case{"i", 42, -1.5f, "none"}, Case{"f", -1, 0.25f, "none"},
                          Case{"s", -1, -1.5f, "text"}, Case{"absent", -1, -1.5f, "none"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(PlayerPrefs::GetInt(c.key, -1), c.asInt);
        EXPECT_EQ(PlayerPrefs::GetFloat(c.key, -1.5f), c.asFloat);
        EXPECT_EQ(PlayerPrefs::GetString(c.key, "none"), c.asString);
        EXPECT_EQ(PlayerPrefs::HasKey(c.key), std::string(c.key) != "absent");
    }
    PlayerPrefs::SetString("i", "now a string");
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1) << "the last set decides the type";
    EXPECT_EQ(PlayerPrefs::GetString("i"), "now a string");
    PlayerPrefs::DeleteKey("i");
    EXPECT_FALSE(PlayerPrefs::HasKey("i"));
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("f"));
    EXPECT_FALSE(PlayerPrefs::HasKey("s"));
}

TEST_F(PlayerPrefsTest, KeysAndValuesAreDataNotSql) {
    const std::string key = "k'); DROP TABLE prefs; --";
    // The length of 5 is given because the text has a zero byte at index 1; without it the string
    // would end after the a.
    const std::string value = std::string("a\0b'\"", 5);
    PlayerPrefs::SetString(key, value);
    PlayerPrefs::SetInt("other", 1);
    EXPECT_EQ(PlayerPrefs::GetString(key), value);
    EXPECT_EQ(PlayerPrefs::GetInt("other"), 1);
}

TEST_F(PlayerPrefsTest, EverySetIsOnDiskAtOnceAndSurvivesARestart) {
    PlayerPrefs::SetInt("LEVEL1", 7);
    PlayerPrefs::SetFloat("volume", 0.5f);
    const auto file = StoreFile(engine());
    EXPECT_EQ(file, dataDir() / "prefs.sqlite");
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "prefs.sqlite-wal")) << "write-ahead log mode";
    {
        // Opened while the engine holds the same file, so the value comes from the store and not
        // from the engine's memory. The block closes this connection before the restart.
        PrefsDatabase other(file);  // a second reader sees the value without any Save
        EXPECT_EQ(other.GetInt("LEVEL1"), 7);
    }
    RestartEngine();
    EXPECT_EQ(PlayerPrefs::GetInt("LEVEL1"), 7);
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    PlayerPrefs::Save();
    EXPECT_EQ(engine().Module<PrefsModule>().database().IntegrityCheck(), "ok");
}

// Room made for a text before its key is stored (a record saved during play): its first write takes
// nothing from the heap, and it is stored as any other.
TEST_F(PlayerPrefsTest, AReservedTextIsStoredByItsFirstWriteWithoutTheHeap) {
    PlayerPrefs::SetString("kept", "before");
    PlayerPrefs::ReserveText("kept", 64);  // stored already: nothing to make
    PlayerPrefs::ReserveText("record", 64);
    EXPECT_FALSE(PlayerPrefs::HasKey("record")) << "room only, no key";
    // Built before the scope opens so that its own allocation is not counted; its 29 characters
    // fit within the 64 reserved.
    const std::string text = "{\"score\":12,\"isUnlock\":false}";
    {
        kvtest::AllocationScope scope;
        PlayerPrefs::SetString("record", text);
        if (kvtest::AllocationsCounted()) {
            EXPECT_EQ(scope.count(), 0u);
        }
    }
    EXPECT_EQ(PlayerPrefs::GetString("record"), text);
    EXPECT_EQ(PlayerPrefs::GetString("kept"), "before");
    RestartEngine();
    EXPECT_EQ(PlayerPrefs::GetString("record"), text);
}

TEST_F(PlayerPrefsTest, UserDataFolderWhenNoDataDirIsSet) {
    // Puts one environment variable back when the test ends, also after a failed check, because
    // the rest of the process shares the environment. A variable that was absent is removed again
    // rather than set to an empty text.
    struct SavedEnv {
        std::string name;
        std::optional<std::string> value;
        ~SavedEnv() {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    };
    auto save = [](const char* name) {
        const char* v = std::getenv(name);
        return SavedEnv{name, v ? std::optional<std::string>(v) : std::nullopt};
    };
    SavedEnv home = save("HOME"), xdg = save("XDG_DATA_HOME");
    EngineSettings s;
    ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
    EXPECT_EQ(PrefsModule::StorePath(s), std::filesystem::path("/xdg/data/kvrunner/prefs.sqlite"));
    ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(PrefsModule::StorePath(s),
              std::filesystem::path("/home/someone/.local/share/kvrunner/prefs.sqlite"));
}

TEST_F(PlayerPrefsTest, UnusableFolderFallsBackToMemoryWithOneError) {
    const auto blocker = dataDir() / "not-a-folder";
    std::ofstream(blocker) << "x";
    {
        PrefsDatabase db(blocker / "prefs.sqlite");
        EXPECT_TRUE(db.inMemory());
        db.SetInt("a", 1);
        EXPECT_EQ(db.GetInt("a"), 1);
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 1);
}

// ---- Damaged files --------------------------------------------------------------------------------

void FillStore(const std::filesystem::path& file) {
    // 400 texts of 100 bytes are some 40 kB, so the file reaches past byte 12288, where the page
    // damage ends. The store closes on return.
    PrefsDatabase db(file);
    for (int i = 0; i < 400; ++i)
        db.SetString("key" + std::to_string(i), std::string(100, static_cast<char>('a' + i % 26)));
}

void Overwrite(const std::filesystem::path& file, std::streamoff at, size_t count) {
    // Opening with in and out together does not empty the file, so the bytes around the damage
    // stay. The junk is the same in every run and starts 0xA5, 0x80.
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    std::string junk(count, '\0');
    for (size_t i = 0; i < count; ++i) junk[i] = static_cast<char>(0xA5 ^ (i * 37));
    f.seekp(at);
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

TEST_F(PlayerPrefsTest, DamagedFileIsSetAsideAndAFreshStoreStarts) {
    struct Case {
        const char* name;
        void (*damage)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"truncated to half",
         [](const auto& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2); }},
        {"truncated inside the header", [](const auto& f) { std::filesystem::resize_file(f, 60); }},
        {"header overwritten", [](const auto& f) { Overwrite(f, 0, 100); }},
        {"pages overwritten", [](const auto& f) { Overwrite(f, 4096, 8192); }},
        {"another program's text file",
         [](const auto& f) { std::ofstream(f, std::ios::trunc) << "hello world\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The restart closes the store before its files are deleted and rebuilt. The deletion also
        // removes the .damaged file of the case before, which would otherwise satisfy the check
        // further down.
        RestartEngine();
        logs().Clear();
        const auto file = StoreFile(engine());
        for (const auto& entry : std::filesystem::directory_iterator(dataDir()))
            std::filesystem::remove(entry.path());
        FillStore(file);
        ASSERT_FALSE(std::filesystem::exists(file.string() + "-wal")) << "closed and checkpointed";
        c.damage(file);

        // key1 was stored, so getting the default back shows that the old content is gone. This
        // read is also what opens the store and finds the damage.
        EXPECT_EQ(PlayerPrefs::GetString("key1", "fresh"), "fresh");
        EXPECT_EQ(logs().Count(LogLevel::Error), 1);
        EXPECT_EQ(logs().Count(LogLevel::Error, "damaged"), 1);
        EXPECT_TRUE(std::filesystem::exists(dataDir() / "prefs.sqlite.damaged"));
        PlayerPrefs::SetInt("after", 3);
        RestartEngine();
        EXPECT_EQ(PlayerPrefs::GetInt("after"), 3) << "the fresh store is a real one";
        EXPECT_EQ(logs().Count(LogLevel::Error), 1);
    }
}

TEST_F(PlayerPrefsTest, SecondDamageKeepsTheFirstDamagedFile) {
    const auto file = StoreFile(engine());
    for (int round = 0; round < 2; ++round) {
        RestartEngine();  // closes the store first
        std::ofstream(file, std::ios::trunc) << "garbage " << round;
        PlayerPrefs::HasKey("x");
    }
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "prefs.sqlite.damaged"));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "prefs.sqlite.damaged.1"));
}

// ---- Killed writer ----------------------------------------------------------------------------------

// The writer's n-th write (from 0) sets key (n % kKeys) to n / kKeys + 1: even keys as ints, odd keys as
// strings. After the first P writes, key j holds ceil((P - j) / kKeys) (absent when P <= j).
constexpr int kKeys = 8;

std::string KeyName(int j) {
    return "key" + std::to_string(j);
}
// The number starts at index 6, which the reader relies on, and the tail's length varies with the
// value, so a text torn between two writes can be told: Text(3) is "value 3###".
std::string Text(int value) {
    return "value " + std::to_string(value) + std::string(static_cast<size_t>(value % 50), '#');
}

// Write 19 goes to key 19 % 8 = 3 with value 19 / 8 + 1 = 3, and as 3 is odd it is stored as text.
void WriteNumber(PrefsDatabase& db, long n) {
    int j = static_cast<int>(n % kKeys);
    int value = static_cast<int>(n / kKeys) + 1;
    if (j % 2 == 0) {
        db.SetInt(KeyName(j), value);
    } else {
        db.SetString(KeyName(j), Text(value));
    }
}

// Reads the store back and returns how many writes it reflects, or -1 when it is no prefix state.
long WritesReflected(PrefsDatabase& db) {
    std::vector<int> values(kKeys, 0);
    for (int j = 0; j < kKeys; ++j) {
        if (j % 2 == 0) {
            values[static_cast<size_t>(j)] = db.GetInt(KeyName(j)).value_or(0);
        } else if (auto s = db.GetString(KeyName(j))) {
            values[static_cast<size_t>(j)] = std::stoi(s->substr(6));
            // stoi stops at the first #, so the whole text is compared again to catch a wrong
            // tail.
            if (*s != Text(values[static_cast<size_t>(j)])) return -1;
        }
    }
    int p = 0;
    while (p < kKeys && values[static_cast<size_t>(p)] == values[0]) ++p;
    // Keys holding the newest value come first, and p counts them. After 19 writes keys 0 to 2
    // hold 3 and the rest 2, so p is 3 and the result (3 - 1) * 8 + 3 = 19. After 16 writes all
    // hold 2, p is 8 and the result 16.
    long writes = values[0] == 0 ? 0 : static_cast<long>(values[0] - 1) * kKeys + p;
    for (int j = 0; j < kKeys; ++j) {
        // Division rounded up: for 19 writes key 3 must hold (19 - 3 + 7) / 8 = 2. A write missing
        // from the middle of the sequence fails here.
        long expected = writes > j ? (writes - j + kKeys - 1) / kKeys : 0;
        if (values[static_cast<size_t>(j)] != expected) return -1;
    }
    return writes;
}

TEST_F(PlayerPrefsTest, WriterKilledAtRandomMomentsLeavesOldOrNewValues) {
    const auto file = dataDir() / "killed" / "prefs.sqlite";
    std::mt19937 random(20240601);
    long committed = 0;  // writes known to be in the store
    for (int round = 0; round < 50; ++round) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            // Opened in the child, after the fork, because an SQLite connection must not be
            // carried across one. The loop starts at committed to continue the numbering of
            // earlier rounds, which the prefix check needs.
            PrefsDatabase db(file);
            for (long n = committed; n < committed + 100000; ++n) {
                WriteNumber(db, n);
                // Acknowledge each write once it returned: it must survive the kill.
                if (::write(fds[1], &n, sizeof n) != static_cast<ssize_t>(sizeof n)) break;
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        const long waitFor = std::uniform_int_distribution<long>(1, 400)(random);
        long acknowledged = committed, n = 0;
        // A short read means that the child has gone: the parent closed its own writing end, so
        // the pipe can report its end. Writes count from 0, so acknowledging n makes n + 1 of
        // them.
        for (long seen = 0; seen < waitFor && ::read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);
             ++seen)
            acknowledged = n + 1;
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        // A child that ended by itself would make the round prove nothing about a kill.
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round;

        PrefsDatabase db(file);
        ASSERT_EQ(db.IntegrityCheck(), "ok") << "round " << round;
        ASSERT_TRUE(db.setAside().empty());
        long reflected = WritesReflected(db);
        // More than acknowledged is fine, since the child may have finished writes whose notes
        // were not read before the kill. A result of -1 fails here too.
        ASSERT_GE(reflected, acknowledged) << "round " << round << ": every acknowledged write is kept";
        committed = reflected;
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

}  // namespace
