/*
 * Keeps the saved record of one weapon challenge. Init loads it into `_data`, and from then on
 * each point or claim changes `_data` and writes the whole record back under DataKey. Init must
 * therefore come first, or a default record would overwrite the stored progress.
 */
#include "game/progress/Achievement.h"

#include "engine/assets/JsonFields.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/foundation/ADataManager.h"
#include "game/foundation/KvIntExtensions.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
const TypeRegistration<Achievement, KVBehaviour> kType{"Achievement"};

const char* const EMPTY_RECORD = "{}";

// Text that cannot be parsed is not a null: it gives false and is left to GetObject.
bool IsStoredNull(const std::string& text) {
    const Json doc = Json::parse(text, nullptr, false);
    return !doc.is_discarded() && doc.is_null();
}
}  // namespace

void Achievement::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("weaponName", weaponName);
    f("maxScore", maxScore);
    f("description", description);
    f("key", key);
}

void Achievement::Init() {
    // Saved during play, on the first point of a challenge: its room is made now.
    ADataManager::ReserveRecord(DataKey());
    // A stored null stands for "no record": a new one, not an error.
    if (IsStoredNull(ADataManager::GetString(DataKey(), EMPTY_RECORD))) {
        _data = AchievementData{};
        return;
    }
    _data = ADataManager::GetObject<AchievementData>(DataKey(), EMPTY_RECORD);
}

void Achievement::Unlock() {
    _data.isUnlock = true;
    SaveData();
}

void Achievement::EquipReward() {
    PLAYER->EquipWeapon(weaponName);
}

// Rebuilds the cached text only when `key` has changed, so repeated saves allocate nothing here. A
// key of "Win" gives "AchievementWin".
const std::string& Achievement::DataKey() const {
    constexpr std::string_view kPrefix = "Achievement";
    const bool current = _dataKey.size() == kPrefix.size() + key.size() &&
                         _dataKey.compare(kPrefix.size(), std::string::npos, key) == 0;
    if (!current) _dataKey.assign(kPrefix).append(key);
    return _dataKey;
}

void Achievement::SaveData() {
    ADataManager::SetObject(DataKey(), _data);
}

void Achievement::AddPointAndSave() {
    // At the largest int the score stays there instead of wrapping to a negative value.
    _data.score = KvIntExtensions::SaturatingIncrement(_data.score);
    SaveData();
}
