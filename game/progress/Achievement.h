#pragma once

#include <string>

#include "game/core/KVBehaviour.h"
#include "game/progress/AchievementData.h"
#include "game/weapons/WeaponName.h"

/// A weapon challenge: counts something the player does toward `maxScore`; once complete the weapons
/// screen claims it, which unlocks it for good and equips `weaponName`. Its record is saved under
/// "Achievement" + `key`.
class Achievement : public KVBehaviour {
public:
    WeaponName weaponName = WeaponName::None;
    int maxScore = 0;
    std::string description;
    std::string key;

    void Fields(engine::FieldVisitor& f) override;

    /// Loads the record (a new one when none is stored, or a stored null). Overrides call it first, then
    /// subscribe their counter. Called once per challenge.
    virtual void Init();
    /// Marks the challenge claimed and saves the record.
    virtual void Unlock();
    /// Refreshes a score that is computed rather than counted; nothing in the base.
    virtual void UpdateAchievement() {}
    /// Equips the weapon on the live character and saves it as the equipped weapon.
    virtual void EquipReward();

    /// The score has reached the target (the score is not capped by the target).
    bool IsComplete() const { return _data.score >= maxScore; }
    bool IsUnlock() const { return _data.isUnlock; }
    int Score() const { return _data.score; }
    const std::string& DataKey() const;

protected:
    // Only its kinds are made.
    Achievement() = default;

    virtual void SaveData();
    /// Score + 1, saved.
    void AddPointAndSave();

    AchievementData _data;

private:
    mutable std::string _dataKey;  // "Achievement" + key, kept: the record is saved during play
};
