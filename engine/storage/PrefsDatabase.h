#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// The preference store's file: one SQLite database in WAL mode with one row per key (key, type,
/// value). Every set is its own transaction, written through at once, so a process killed at any moment
/// leaves each key with either its previous or its new value. The values are also kept in memory, read
/// once at opening, so a read costs no query (the file has one writer: this store). Main thread only.
class PrefsDatabase {
public:
    enum class ValueType { Int = 0, Float = 1, String = 2 };

    /// Opens or creates the store at `file` (its folder is created when missing). A file that is not a
    /// sound store (not a database, corrupt, wrong schema) is renamed beside it ("<file>.damaged", then
    /// ".damaged.1", ...), one error is logged and a fresh store is started. When no file can be opened
    /// at all, the store lives in memory for this run (also with an error).
    explicit PrefsDatabase(std::filesystem::path file);
    ~PrefsDatabase();
    PrefsDatabase(const PrefsDatabase&) = delete;
    PrefsDatabase& operator=(const PrefsDatabase&) = delete;

    /// Stores the value (and its type) under `key`, replacing what was there; on disk when it returns.
    /// A write that fails (disk full, ...) logs an error and changes nothing.
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    /// The stored value when the key holds one of that type; empty when absent or of another type (an int
    /// row whose value is not an integer within int's range counts as another type).
    std::optional<int> GetInt(std::string_view key);
    std::optional<float> GetFloat(std::string_view key);
    std::optional<std::string> GetString(std::string_view key);
    /// The type of the stored value, or empty when the key is absent.
    std::optional<ValueType> TypeOf(std::string_view key);
    bool HasKey(std::string_view key) { return TypeOf(key).has_value(); }
    /// True the first time in this store's life that a read of the wrong type under `key` is reported,
    /// false afterwards: a caller logs such a read once per key instead of at every read.
    bool FirstWrongTypeRead(std::string_view key);
    /// Room for a text of up to `size` characters under `key` while it is not stored, so that its first
    /// write takes nothing from the heap (a record saved during play); nothing when the key is stored.
    void ReserveText(std::string_view key, std::size_t size);
    /// Removes one key (nothing when absent).
    void DeleteKey(std::string_view key);
    /// Removes every key.
    void DeleteAll();
    /// Copies the write-ahead log into the main file and syncs it (values are already durable against a
    /// crash of the process without it).
    void Save();

    /// SQLite's full integrity check: "ok" for a sound file.
    std::string IntegrityCheck();
    /// The store's file (also when it fell back to memory).
    const std::filesystem::path& file() const { return _file; }
    /// Where a damaged file was moved at opening, or empty.
    const std::filesystem::path& setAside() const { return _setAside; }
    /// True when no file could be opened and the values last only for this run.
    bool inMemory() const { return _inMemory; }

private:
    enum class OpenResult { Ok, Damaged, Failed };
    OpenResult Open(const std::string& location, std::string& error);
    void Close();
    /// A row that no typed read accepts (a value that doesn't fit its type, an unknown type): it
    /// still counts as a key of its type.
    struct Unreadable {
        ValueType type;
    };
    using Value = std::variant<int, float, std::string, Unreadable>;
    bool Write(std::string_view key, ValueType type, sqlite3_stmt* bound);
    void Store(std::string_view key, Value value);
    bool LoadAll(std::string& error);
    void SetAside(const std::string& reason);

    std::filesystem::path _file;
    std::filesystem::path _setAside;
    bool _inMemory = false;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _get = nullptr;
    sqlite3_stmt* _set = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _deleteAll = nullptr;
    /// What the file holds, by key; transparent so that a lookup by string_view allocates nothing.
    std::map<std::string, Value, std::less<>> _values;
    /// Keys whose wrong-typed read was already reported.
    std::set<std::string, std::less<>> _wrongTypeReported;
    /// Entries made up front for keys not stored yet (see ReserveText), each holding its key and a text.
    std::vector<decltype(_values)::node_type> _spareEntries;
};

}  // namespace engine
