/*
 * Keeps preferences in an SQLite table with a full copy in memory. Opening checks the file,
 * prepares the statements and loads the rows into _values; the typed reads are answered from that
 * map without touching SQLite. A set or delete goes to the table first and reaches the map only
 * when that succeeded, so the two agree. A damaged file is set aside and replaced by a fresh one,
 * while a store that can't be opened gives way to an in-memory database. If that fails too, the
 * statements stay null and writes do nothing.
 */
#include "engine/storage/PrefsDatabase.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/SqliteMemory.h"

namespace engine {

namespace {

// The value column has no declared type, so SQLite keeps ints, floats and texts as they were
// bound. The type column holds the ValueType number, so renumbering that enumeration would misread
// existing files.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* kGet = "SELECT type, value FROM prefs WHERE key = ?1";
// One statement serves new and existing keys. Its parameters are split among the callers: the
// setters bind 3, and Write binds 1 and 2.
constexpr const char* kSet =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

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
        // One row is enough, so a row counts as completion. A statement that gives no row also
        // succeeds, with `out` empty.
        rc = SQLITE_DONE;
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

bool Exec(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    // SQLite allocates the message, so it must be released with sqlite3_free, which accepts null.
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// The length is passed because a string_view need not end in a zero byte. SQLITE_STATIC means
// SQLite keeps the caller's pointer, so the key must stay alive until Done clears the binding.
void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

// Makes a kept statement ready for its next use. A reset alone leaves the bindings in place, and
// they would still point at the caller's key and text.
void Done(sqlite3_stmt* stmt) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

// Appends to the whole file name, extension included: prefs.sqlite with "-wal" gives
// prefs.sqlite-wal, the name SQLite itself uses for the log.
std::filesystem::path Sibling(const std::filesystem::path& file, const std::string& suffix) {
    return file.parent_path() / (file.filename().string() + suffix);
}

}  // namespace

PrefsDatabase::PrefsDatabase(std::filesystem::path file) : _file(std::move(file)) {
    std::error_code ec;
    // A failure here is not reported by itself; it shows when Open can't create the file.
    if (_file.has_parent_path()) std::filesystem::create_directories(_file.parent_path(), ec);
    std::string error;
    OpenResult result = Open(_file.string(), error);
    if (result == OpenResult::Ok) return;
    // The connection has to be closed before SetAside moves the file and its companions. Close
    // also drops any rows loaded before the failure.
    Close();
    if (result == OpenResult::Damaged && std::filesystem::exists(_file, ec)) {
        SetAside(error);
        if (Open(_file.string(), error) == OpenResult::Ok) return;
        Close();
    }
    Log::Error(
        "[PlayerPrefs] The store '{}' couldn't be opened ({}); preferences are kept in memory for this run",
        _file.string(), error);
    // Lets Save skip the checkpoint, as there is no file to flush to.
    _inMemory = true;
    if (Open(":memory:", error) != OpenResult::Ok) Close();
}

PrefsDatabase::~PrefsDatabase() {
    Close();
}

// The order matters: the integrity check precedes any use of the table, the schema must exist
// before the statements compile, and the rows load last. On failure the handle and some statements
// may remain, so the caller must call Close before trying again.
PrefsDatabase::OpenResult PrefsDatabase::Open(const std::string& location, std::string& error) {
    SqliteMemory::Install();  // done before main already; here so that it is always linked in
    if (sqlite3_open_v2(location.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = _db ? sqlite3_errmsg(_db) : "out of memory";
        return OpenResult::Failed;
    }
    // Waits up to 2000 ms for another connection's lock before an operation gives up as busy.
    sqlite3_busy_timeout(_db, 2000);
    // Only a file that is not a sound store counts as damaged; a lock or a permission problem does not.
    auto failure = [&] {
        // Reads the error of the latest call on this connection, so it must run before any further
        // SQLite call. The mask keeps the primary code: the extended code 267 becomes 11,
        // SQLITE_CORRUPT.
        int code = sqlite3_errcode(_db) & 0xff;
        return (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_ERROR) ? OpenResult::Damaged
                                                                                         : OpenResult::Failed;
    };
    std::string mode;
    // SQLite opens files lazily, so a file that is no database is noticed here and not at the
    // open. The resulting mode isn't compared with "wal", because an in-memory database answers
    // "memory" and must pass too.
    if (!QueryText(_db, "PRAGMA journal_mode = WAL", mode, error)) return failure();
    // With WAL, NORMAL loses nothing when the process dies; only a power cut may lose the last commits.
    if (!Exec(_db, "PRAGMA synchronous = NORMAL", error)) return failure();
    std::string check;
    if (!QueryText(_db, "PRAGMA quick_check", check, error)) return failure();
    if (check != "ok") {
        // The first line that names a problem (a report may start with a "*** in database main ***").
        size_t start = check.compare(0, 3, "***") == 0 ? check.find('\n') + 1 : 0;
        // For "*** in database main ***" followed by a second line, the newline is at 24 and the
        // text from 25 on is kept. Without any newline, npos + 1 wraps to 0 and the whole report
        // is used.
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
    if (!LoadAll(error)) return failure();
    return OpenResult::Ok;
}

// Fills _values from the table, one entry per row. Rows that can't be read as their type are kept
// as Unreadable instead of dropped, so their keys still count as present. False means the walk
// broke off, and the map may then be partly filled.
bool PrefsDatabase::LoadAll(std::string& error) {
    _values.clear();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(_db, kSelectAll, -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(_db);
        sqlite3_finalize(stmt);
        return false;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* keyText = sqlite3_column_text(stmt, 0);
        // The text is copied at once because SQLite's pointer is valid only until the next step.
        // The byte count also preserves zero bytes inside the key.
        std::string key(keyText ? reinterpret_cast<const char*>(keyText) : "",
                        static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        const int type = sqlite3_column_int(stmt, 1);
        switch (static_cast<ValueType>(type)) {
            case ValueType::Int: {
                // An int row whose value is not an integer in range (NULL, text, a blob, 2^40: a damaged
                // or hand-edited file) reads like another type; it must never wrap into some other number.
                const sqlite3_int64 value = sqlite3_column_int64(stmt, 2);
                if (sqlite3_column_type(stmt, 2) == SQLITE_INTEGER && value >= std::numeric_limits<int>::min() &&
                    value <= std::numeric_limits<int>::max())
                    _values.insert_or_assign(std::move(key), Value(static_cast<int>(value)));
                else
                    _values.insert_or_assign(std::move(key), Value(Unreadable{ValueType::Int}));
                break;
            }
            case ValueType::Float:
                _values.insert_or_assign(std::move(key),
                                         Value(static_cast<float>(sqlite3_column_double(stmt, 2))));
                break;
            case ValueType::String: {
                const unsigned char* text = sqlite3_column_text(stmt, 2);
                // A NULL value gives a null pointer and zero bytes, and so loads as an empty
                // string.
                std::string value(text ? reinterpret_cast<const char*>(text) : "",
                                  static_cast<size_t>(sqlite3_column_bytes(stmt, 2)));
                _values.insert_or_assign(std::move(key), Value(std::move(value)));
                break;
            }
            default:
                // A type number without a case of its own is kept in the entry, so TypeOf can
                // still report it.
                _values.insert_or_assign(std::move(key), Value(Unreadable{static_cast<ValueType>(type)}));
                break;
        }
    }
    if (rc != SQLITE_DONE) error = sqlite3_errmsg(_db);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

// Can be called in any state, even after a partial Open or twice, since finalizing null does
// nothing. The statements go before the connection, which they would otherwise keep open.
void PrefsDatabase::Close() {
    for (sqlite3_stmt** stmt : {&_get, &_set, &_delete, &_deleteAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
    _values.clear();
}

// Moves the damaged file out of the way so that Open can create a new one under the old name.
// Needs the connection closed.
void PrefsDatabase::SetAside(const std::string& reason) {
    std::error_code ec;
    std::filesystem::path target = Sibling(_file, ".damaged");
    // Earlier casualties are kept: the names tried are prefs.sqlite.damaged, then
    // prefs.sqlite.damaged.1, then .2, until one is free.
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = Sibling(_file, ".damaged." + std::to_string(n));
    std::filesystem::rename(_file, target, ec);
    if (ec) {
        // If the file can't be renamed, deleting it is the remaining way to make room. An empty
        // target marks this case for the steps below.
        std::filesystem::remove(_file, ec);
        target.clear();
    }
    // The log and the shared-memory index belong to the damaged file, not to the fresh one.
    for (const char* suffix : {"-wal", "-shm"}) {
        std::filesystem::path side = Sibling(_file, suffix);
        if (!std::filesystem::exists(side, ec)) continue;
        // The companion takes the new name plus its suffix, as in prefs.sqlite.damaged-wal, so
        // SQLite still finds it when the damaged file is opened for rescue.
        if (!target.empty()) std::filesystem::rename(side, Sibling(target, suffix), ec);
        if (target.empty() || ec) std::filesystem::remove(side, ec);
    }
    _setAside = target;
    Log::Error(
        "[PlayerPrefs] The store '{}' is damaged ({}); it was set aside as '{}' and a fresh store started",
        _file.string(), reason, target.empty() ? std::string("(removed)") : target.string());
}

// Expects the value already bound as parameter 3 of `bound`; adds key and type, runs the statement
// and frees it for the next set. The result tells the setters whether they may update _values.
bool PrefsDatabase::Write(std::string_view key, ValueType type, sqlite3_stmt* bound) {
    BindKey(bound, key);
    sqlite3_bind_int(bound, 2, static_cast<int>(type));
    int rc = sqlite3_step(bound);
    if (rc != SQLITE_DONE) Log::Error("[PlayerPrefs] Couldn't write '{}': {}", key, sqlite3_errmsg(_db));
    Done(bound);
    return rc == SQLITE_DONE;
}

// Replaces the value under `key` whatever its type was. Looking it up first means a key string is
// built only for a new entry.
void PrefsDatabase::Store(std::string_view key, Value value) {
    auto it = _values.find(key);
    if (it != _values.end())
        it->second = std::move(value);
    else
        _values.emplace(std::string(key), std::move(value));
}

void PrefsDatabase::SetInt(std::string_view key, int value) {
    if (!_set) return;
    sqlite3_bind_int(_set, 3, value);
    // The map changes after the row is written, so when the disk refuses, reads go on returning
    // the old value, as they would after a restart.
    if (Write(key, ValueType::Int, _set)) Store(key, value);
}

void PrefsDatabase::SetFloat(std::string_view key, float value) {
    if (!_set) return;
    sqlite3_bind_double(_set, 3, static_cast<double>(value));
    if (Write(key, ValueType::Float, _set)) Store(key, value);
}

// Writes the row, then updates the map by the cheapest of three ways: reuse the existing string,
// insert the entry from ReserveText, or let Store build a new one. The last also covers a key that
// held another type.
void PrefsDatabase::SetString(std::string_view key, std::string_view value) {
    if (!_set) return;
    sqlite3_bind_text(_set, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    if (!Write(key, ValueType::String, _set)) return;
    // A text written again (a record saved during play) takes the storage of the one before.
    auto it = _values.find(key);
    if (it != _values.end() && std::holds_alternative<std::string>(it->second)) {
        std::get<std::string>(it->second).assign(value);
        return;
    }
    // A first one takes the entry made ready for it.
    auto spare = std::find_if(_spareEntries.begin(), _spareEntries.end(),
                              [&](const auto& node) { return node.key() == key; });
    if (it == _values.end() && spare != _spareEntries.end()) {
        std::get<std::string>(spare->mapped()).assign(value);
        _values.insert(std::move(*spare));
        // The moved-from handle has to go at once, because later searches call key() on each
        // handle and an empty one doesn't allow that.
        _spareEntries.erase(spare);
        return;
    }
    Store(key, std::string(value));
}

// Does nothing when the key is stored or already has a spare, so the first reserved size stands.
// After a reservation of 4096, a first text of 3000 bytes fits without growing the string.
void PrefsDatabase::ReserveText(std::string_view key, std::size_t size) {
    if (_values.find(key) != _values.end()) return;
    for (const auto& node : _spareEntries)
        if (node.key() == key) return;
    // A temporary map of the same type creates the node, which is then extracted. SetString can
    // later insert it into _values without allocating, and until then the key stays absent for
    // reads.
    decltype(_values) made;
    auto entry = made.emplace(std::string(key), Value(std::in_place_type<std::string>)).first;
    std::get<std::string>(entry->second).reserve(size);
    _spareEntries.push_back(made.extract(entry));
}

std::optional<PrefsDatabase::ValueType> PrefsDatabase::TypeOf(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end()) return std::nullopt;
    if (const auto* bad = std::get_if<Unreadable>(&it->second)) return bad->type;
    // Relies on the variant listing int, float and string in the order of their ValueType numbers.
    // Unreadable has no such number and is handled above.
    return static_cast<ValueType>(it->second.index());
}

// The call itself marks the key as reported, so it should be made only after a read has met the
// wrong type. Deleting the key doesn't clear the mark.
bool PrefsDatabase::FirstWrongTypeRead(std::string_view key) {
    if (_wrongTypeReported.find(key) != _wrongTypeReported.end()) return false;
    _wrongTypeReported.emplace(key);
    return true;
}

// There is no conversion between types: a key holding the float 3.0 gives nullopt here, just like
// an absent or unreadable one.
std::optional<int> PrefsDatabase::GetInt(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<int>(it->second)) return std::nullopt;
    return std::get<int>(it->second);
}

std::optional<float> PrefsDatabase::GetFloat(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<float>(it->second)) return std::nullopt;
    return std::get<float>(it->second);
}

std::optional<std::string> PrefsDatabase::GetString(std::string_view key) {
    auto it = _values.find(key);
    if (it == _values.end() || !std::holds_alternative<std::string>(it->second)) return std::nullopt;
    return std::get<std::string>(it->second);
}

void PrefsDatabase::DeleteKey(std::string_view key) {
    if (!_delete) return;
    BindKey(_delete, key);
    // Deleting a key that has no row also ends in SQLITE_DONE, so an absent key is no error.
    bool done = sqlite3_step(_delete) == SQLITE_DONE;
    if (!done) Log::Error("[PlayerPrefs] Couldn't delete '{}': {}", key, sqlite3_errmsg(_db));
    Done(_delete);
    if (!done) return;
    auto it = _values.find(key);
    if (it != _values.end()) _values.erase(it);
}

void PrefsDatabase::DeleteAll() {
    if (!_deleteAll) return;
    bool done = sqlite3_step(_deleteAll) == SQLITE_DONE;
    if (!done) Log::Error("[PlayerPrefs] Couldn't delete all: {}", sqlite3_errmsg(_db));
    Done(_deleteAll);
    if (done) _values.clear();
}

void PrefsDatabase::Save() {
    if (!_db || _inMemory) return;
    // A FULL checkpoint copies the whole write-ahead log into the main file, waiting for other
    // connections up to the busy timeout. If they hold on longer, the error is logged and the
    // commits stay in the log.
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) Log::Error("[PlayerPrefs] Couldn't save the store: {}", sqlite3_errmsg(_db));
}

// Returns "ok" for a sound store, otherwise the first row of SQLite's report or the reason the
// check couldn't run. It is more thorough than the quick_check in Open, which doesn't compare
// indexes with their table.
std::string PrefsDatabase::IntegrityCheck() {
    if (!_db) return "closed";
    std::string result, error;
    if (!QueryText(_db, "PRAGMA integrity_check", result, error)) return error;
    return result;
}

}  // namespace engine
