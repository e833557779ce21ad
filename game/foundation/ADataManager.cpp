/*
 * Puts typed reads and writes on top of PlayerPrefs, turning each caller's key into the stored key
 * first. Most calls build that key as a new string with GetKey. Records saved during play go
 * through StoredKey and RecordText instead, which reuse static strings to spare the heap, so both
 * ways must compose the key identically.
 */
#include "game/foundation/ADataManager.h"

#include <charconv>

#include "engine/storage/PlayerPrefs.h"

using engine::PlayerPrefs;

// Part of every stored key: raising it leaves values saved under the old number in the store, but
// they are no longer found.
const int ADataManager::_version = 1;
const std::string ADataManager::_prefix = "";

std::string ADataManager::GetKey(const std::string& key) {
    return _prefix + key + std::to_string(_version);
}

bool ADataManager::HasKey(const std::string& key) {
    return PlayerPrefs::HasKey(GetKey(key));
}
void ADataManager::DeleteKey(const std::string& key) {
    PlayerPrefs::DeleteKey(GetKey(key));
}

int ADataManager::GetInt(const std::string& key, int defaultValue) {
    const std::string stored = GetKey(key);
    if (PlayerPrefs::HoldsInt(stored)) return PlayerPrefs::GetInt(stored, defaultValue);
    // An absent key falls through to the default silently; only a present value of the wrong type
    // is logged, once per key.
    if (PlayerPrefs::HasKey(stored) && PlayerPrefs::FirstWrongTypeRead(stored))
        engine::Log::Error("[ADataManager] The value stored under '{}' is not an integer; using {}", stored,
                           defaultValue);
    return defaultValue;
}
bool ADataManager::HoldsInt(const std::string& key) {
    return PlayerPrefs::HoldsInt(GetKey(key));
}
void ADataManager::SetInt(const std::string& key, int value) {
    PlayerPrefs::SetInt(GetKey(key), value);
}

bool ADataManager::GetBool(const std::string& key, bool defaultValue) {
    // Any stored integer other than 1 reads as false, so a 2 gives false even when the default is
    // true.
    return PlayerPrefs::GetInt(GetKey(key), defaultValue ? 1 : 0) == 1;
}
void ADataManager::SetBool(const std::string& key, bool value) {
    PlayerPrefs::SetInt(GetKey(key), value ? 1 : 0);
}

float ADataManager::GetFloat(const std::string& key, float defaultValue) {
    return PlayerPrefs::GetFloat(GetKey(key), defaultValue);
}
void ADataManager::SetFloat(const std::string& key, float value) {
    PlayerPrefs::SetFloat(GetKey(key), value);
}

std::string ADataManager::GetString(const std::string& key, const std::string& value) {
    return PlayerPrefs::GetString(GetKey(key), value);
}
void ADataManager::SetString(const std::string& key, const std::string& value) {
    PlayerPrefs::SetString(GetKey(key), value);
}

// Every caller shares this one string, so its content lasts only until the next record is written.
std::string& ADataManager::RecordText() {
    static std::string text;  // main thread only, as the store
    return text;
}

namespace {
// A record's text and stored key stay below these in the sample data; longer ones grow their storage once.
constexpr size_t kRecordText = 64;
constexpr size_t kStoredKey = 128;
}  // namespace

std::string& ADataManager::StoredKey(const std::string& key) {
    static std::string stored;  // main thread only, as the store
    char version[16];
    // to_chars adds no terminator, so the returned end marks the length; 16 characters hold any
    // 32-bit integer, which needs at most 11.
    const auto end = std::to_chars(version, version + sizeof version, _version).ptr;
    // Same order as GetKey. Refilling the kept string needs no new storage while the key fits its
    // capacity.
    stored.assign(_prefix).append(key).append(version, end);
    return stored;
}

void ADataManager::SetStoredString(const std::string& key, std::string_view value) {
    PlayerPrefs::SetString(StoredKey(key), value);
}

void ADataManager::ReserveRecord(const std::string& key) {
    RecordText().reserve(kRecordText);
    std::string& stored = StoredKey(key);
    // The reference is to the static string itself, so this room also serves later keys.
    stored.reserve(kStoredKey);
    PlayerPrefs::ReserveText(stored, kRecordText);
}

void ADataManager::DeleteAll(bool forceDeletion) {
    if (forceDeletion) PlayerPrefs::DeleteAll();
}

void ADataManager::ForceSave() {
    PlayerPrefs::Save();
}
