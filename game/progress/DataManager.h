#pragma once

#include <string>
#include <vector>

#include "game/core/KVBehaviour.h"
#include "game/progress/WeaponData.h"

/// The saved progress: level, selected character and skin colours, unlock flags and the equipped
/// weapon. Holds nothing in memory: every operation reads or writes the store at once.
///
/// Every character and skin colour is available: on waking it stores the unlock flag 1 for every
/// number in `unlockedCharacterNumbers` and the highest skin index 9 for every nickname in
/// `unlockedCharacterNicknames` (set in the scene to cover the catalogue and the selection screen).
class DataManager : public KVBehaviour {
public:
    static const std::string LEVEL;
    static const std::string NUMCHARACTER;
    static const std::string NUMCHARACTERSKINSELECTED;
    static const std::string NUMCHARACTERSKINUNLOCKED;
    static const std::string PLAYERWEAPON;
    static const std::string NUMCHARACTERCLONE;
    static const std::string PSEUDO;
    static const std::string COINS;
    static const std::string SHOP;
    static const int DEFAULT_LEVEL;
    /// The highest skin-colour index: a character has at most ten colours.
    static const int MAX_SKIN_INDEX;

    /// Character numbers (list positions and ids) whose unlock flag is put in place on waking.
    std::vector<int> unlockedCharacterNumbers;
    /// Character nicknames whose skin colours are all unlocked on waking.
    std::vector<std::string> unlockedCharacterNicknames;

    int ExecutionOrder() const override { return -1; }
    void Fields(engine::FieldVisitor& f) override;
    void Awake() override;

    int GetLevel();
    /// Stores the level + 1 and returns it.
    int NextLevel();
    /// Stores and returns the larger of DEFAULT_LEVEL and the level - 1.
    int PrevLevel();

    int GetNumCharacter();
    void SetNumCharacter(int num);
    void UnlockNumCharacter(int num);
    /// Marks character 0 unlocked, then tells whether character `num` is.
    bool IsUnlockNumCharacter(int num);
    int GetNumCharacterSkinSelected(const std::string& characterName);
    void SetNumCharacterSkinSelected(const std::string& characterName, int num);
    int GetNumCharacterSkinUnlocked(const std::string& characterName);
    /// Stores 0, 1, ... 9 in turn as the highest unlocked skin index of the character.
    void UnlockAllSkins(const std::string& characterName);
    int GetNumCharacterClone();
    void SetNumCharacterClone(int num);

    /// The equipped weapon; a record with None on a fresh store.
    WeaponData PlayerWeapon();
    void SetPlayerWeapon(const WeaponData& value);

    std::string GetPseudo();
    void SetPseudo(const std::string& pseudo);
    int GetCoinsNumber();
    /// Adds `coins` to the stored count.
    void SetCoinsNumber(int coins);
    int GetNumItem();
    void SetNumItem(int num);
    void UnlockNumItem(int num);
    bool IsUnlockNumItem(int num);

private:
    void PutUnlocksInPlace();
};
