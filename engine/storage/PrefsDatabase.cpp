#include "engine/storage/PrefsDatabase.h"

#include <sqlite3.h>

#include <limits>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* kGet = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kSet =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// Runs a statement without parameters and returns the first column of its first row (pragmas).
bool QueryText(sqlite3* db, const char* sql, std::string& out, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return false;
    }
    int rc = sqlite3_step(stmt);
    out.clear();
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        if (text)
            out.assign(reinterpret_cast<const char*>(text),
                       static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        rc = SQLITE_DONE;
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

void Done(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

std::filesystem::path Sibling(const std::filesystem::path& file, const std::string& suffix) {
    return file.parent_path() / (file.filename().string() + suffix);
}

}  // namespace

PrefsDatabase::PrefsDatabase(std::filesystem::path file) : _file(std::move(file)) {
    std::error_code ec;
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    std::string error;
    OpenResult result = Open(_file.string(), error);
    if (result == OpenResult::Ok) return;
    Close();
    if (result == OpenResult::Damaged && std::filesystem::exists(_file, ec)) {
        SetAside(error);
        if (Open(_file.string(), error) == OpenResult::Ok) return;
        Close();
    }
    Log::Error(
        "[PlayerPrefs] The store '{}' couldn't be opened ({}); preferences are kept in memory for this run",
        _file.string(), error);
    _inMemory = true;
    if (Open(":memory:", error) != OpenResult::Ok) Close();
}

PrefsDatabase::~PrefsDatabase() {
    Close();
}

PrefsDatabase::OpenResult PrefsDatabase::Open(const std::string& location, std::string& error) {
    if (sqlite3_open_v2(location.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = _db ? sqlite3_errmsg(_db) : "out of memory";
        return OpenResult::Failed;
    }
    sqlite3_busy_timeout(_db, 2000);
    // Only a file that is not a sound store counts as damaged; a lock or a permission problem does not.
    auto failure = [&] {
        int code = sqlite3_errcode(_db) & 0xff;
        return (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ERROR) ? OpenResult::Damaged
                                                                                         : OpenResult::Failed;
    };
    std::string mode;
    if (!QueryText(_db, "PRAGMA journal_mode = WAL", mode, error)) return failure();
    // With WAL, NORMAL loses nothing when the process dies; only a power cut may lose the last commits.
    if (!Exec(_db, "PRAGMA synchronous = NORMAL", error)) return failure();
    std::string check;
    if (!QueryText(_db, "PRAGMA quick_check", check, error)) return failure();
    if (check != "ok") {
        // The first line that names a problem (a report may start with a "*** in database main ***").
        size_t start = check.compare(0, 3, "***") == 0 ? check.find('\n') + 1 : 0;
        error = check.substr(start, check.find('\n', start) - start);
        return OpenResult::Damaged;
    }
    if (!Exec(_db, kSchema, error)) return failure();
    for (auto [sql, stmt] : {std::pair{kGet, &_get}, std::pair{kSet, &_set}, std::pair{kDelete, &_delete},
                             std::pair{kDeleteAll, &_deleteAll}}) {
        // A table of another shape fails here (SQLITE_ERROR): not a store of ours.
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(_db);
            return failure();
        }
    }
    return OpenResult::Ok;
}

void PrefsDatabase::Close() {
    for (sqlite3_stmt** stmt : {&_get, &_set, &_delete, &_deleteAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
}

void PrefsDatabase::SetAside(const std::string& reason) {
    std::error_code ec;
    std::filesystem::path target = Sibling(_file, ".damaged");
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = Sibling(_file, ".damaged." + std::to_string(n));
    std::filesystem::rename(_file, target, ec);
    if (ec) {
        std::filesystem::remove(_file, ec);
        target.clear();
    }
    // The log and the shared-memory index belong to the damaged file, not to the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = Sibling(_file, suffix);
        if (!std::filesystem::exists(side, ec)) continue;
        if (!target.empty()) std::filesystem::rename(side, Sibling(target, suffix), ec);
        if (target.empty() || ec) std::filesystem::remove(side, ec);
    }
    _setAside = target;
    Log::Error(
        "[PlayerPrefs] The store '{}' is damaged ({}); it was set aside as '{}' and a fresh store started",
        _file.string(), reason, target.empty() ? std::string("(removed)") : target.string());
}

void PrefsDatabase::Write(std::string_view key, ValueType type, sqlite3_stmt* bound) {
    BindKey(bound, key);
    sqlite3_bind_int(bound, 2, static_cast<int>(type));
    int rc = sqlite3_step(bound);
    if (rc != SQLITE_DONE) Log::Error("[PlayerPrefs] Couldn't write '{}': {}", key, sqlite3_errmsg(_db));
    Done(bound);
}

void PrefsDatabase::SetInt(std::string_view key, int value) {
    if (!_set) return;
    sqlite3_bind_int(_set, 3, value);
    Write(key, ValueType::Int, _set);
}

void PrefsDatabase::SetFloat(std::string_view key, float value) {
    if (!_set) return;
    sqlite3_bind_double(_set, 3, static_cast<double>(value));
    Write(key, ValueType::Float, _set);
}

void PrefsDatabase::SetString(std::string_view key, std::string_view value) {
    if (!_set) return;
    sqlite3_bind_text(_set, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    Write(key, ValueType::String, _set);
}

std::optional<PrefsDatabase::ValueType> PrefsDatabase::TypeOf(std::string_view key) {
    if (!_get) return std::nullopt;
    BindKey(_get, key);
    std::optional<ValueType> type;
    if (sqlite3_step(_get) == SQLITE_ROW) type = static_cast<ValueType>(sqlite3_column_int(_get, 0));
    Done(_get);
    return type;
}

std::optional<int> PrefsDatabase::GetInt(std::string_view key) {
    if (!_get) return std::nullopt;
    BindKey(_get, key);
    std::optional<int> out;
    // A row of type int whose value is not an integer in range (NULL, text, a blob, 2^40: a damaged or
    // hand-edited file) reads like another type; it must never wrap into some other number.
    if (sqlite3_step(_get) == SQLITE_ROW && sqlite3_column_int(_get, 0) == static_cast<int>(ValueType::Int) &&
        sqlite3_column_type(_get, 1) == SQLITE_INTEGER) {
        const sqlite3_int64 value = sqlite3_column_int64(_get, 1);
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            out = static_cast<int>(value);
    }
    Done(_get);
    return out;
}

std::optional<float> PrefsDatabase::GetFloat(std::string_view key) {
    if (!_get) return std::nullopt;
    BindKey(_get, key);
    std::optional<float> out;
    if (sqlite3_step(_get) == SQLITE_ROW && sqlite3_column_int(_get, 0) == static_cast<int>(ValueType::Float))
        out = static_cast<float>(sqlite3_column_double(_get, 1));
    Done(_get);
    return out;
}

std::optional<std::string> PrefsDatabase::GetString(std::string_view key) {
    if (!_get) return std::nullopt;
    BindKey(_get, key);
    std::optional<std::string> out;
    if (sqlite3_step(_get) == SQLITE_ROW &&
        sqlite3_column_int(_get, 0) == static_cast<int>(ValueType::String)) {
        const unsigned char* text = sqlite3_column_text(_get, 1);
        out.emplace(text ? reinterpret_cast<const char*>(text) : "",
                    static_cast<size_t>(sqlite3_column_bytes(_get, 1)));
    }
    Done(_get);
    return out;
}

void PrefsDatabase::DeleteKey(std::string_view key) {
    if (!_delete) return;
    BindKey(_delete, key);
    if (sqlite3_step(_delete) != SQLITE_DONE)
        Log::Error("[PlayerPrefs] Couldn't delete '{}': {}", key, sqlite3_errmsg(_db));
    Done(_delete);
}

void PrefsDatabase::DeleteAll() {
    if (!_deleteAll) return;
    if (sqlite3_step(_deleteAll) != SQLITE_DONE)
        Log::Error("[PlayerPrefs] Couldn't delete all: {}", sqlite3_errmsg(_db));
    Done(_deleteAll);
}

void PrefsDatabase::Save() {
    if (!_db || _inMemory) return;
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) Log::Error("[PlayerPrefs] Couldn't save the store: {}", sqlite3_errmsg(_db));
}

std::string PrefsDatabase::IntegrityCheck() {
    if (!_db) return "closed";
    std::string result, error;
    if (!QueryText(_db, "PRAGMA integrity_check", result, error)) return error;
    return result;
}

}  // namespace engine
