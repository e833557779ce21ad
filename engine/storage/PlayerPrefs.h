#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/storage/PrefsDatabase.h"

namespace engine {

/// The engine's preference store of one run: "prefs.sqlite" in the data folder, opened at first use.
class PrefsModule final : public EngineModule {
public:
    explicit PrefsModule(Engine& engine);
    /// The open store (opened when the module was created).
    PrefsDatabase& database() { return *_database; }

    /// The store's file for these settings: `dataDir`/prefs.sqlite, or the user's data folder
    /// ($XDG_DATA_HOME, else ~/.local/share, then "kvrunner") when `dataDir` is empty.
    static std::filesystem::path StorePath(const EngineSettings& settings);

private:
    std::unique_ptr<PrefsDatabase> _database;
};

/// The key-value preference store, as the host offered it: ints, floats and strings under text keys.
/// Every set is written to disk at once (one transaction each); a read of a key holding another type
/// returns the default. Reaches the current engine's store.
class PlayerPrefs {
public:
    /// Stores an int under `key` (any previous value, of any type, is replaced).
    static void SetInt(std::string_view key, int value);
    /// The stored int, or `defaultValue` when the key is absent or holds another type.
    static int GetInt(std::string_view key, int defaultValue = 0);
    /// Stores a float under `key`.
    static void SetFloat(std::string_view key, float value);
    /// The stored float, or `defaultValue` when the key is absent or holds another type.
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    /// Stores a string under `key`.
    static void SetString(std::string_view key, std::string_view value);
    /// The stored string, or `defaultValue` when the key is absent or holds another type.
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    /// Whether the key holds a readable int (false when absent or of another type).
    static bool HoldsInt(std::string_view key);
    /// Whether the key holds a value of any type.
    static bool HasKey(std::string_view key);
    /// True only for the first wrong-typed read of `key` reported in this run (log it once).
    static bool FirstWrongTypeRead(std::string_view key);
    /// Removes one key.
    static void DeleteKey(std::string_view key);
    /// Erases every key.
    static void DeleteAll();
    /// Room for a text of up to `size` characters under `key` while it is not stored, so that its first
    /// write takes nothing from the heap.
    static void ReserveText(std::string_view key, std::size_t size);
    /// Flushes the store to its file now. Not needed for durability: every set is already written.
    static void Save();
};

}  // namespace engine
