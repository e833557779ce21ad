#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "game/progress/Achievement.h"

class Character;
class DataManager;

/// The characters unlocked (all of them, or those listed in `characterIds`), recomputed from the home
/// screen's character panel before every refresh. The score is saved only with the claim.
class AchievementUnlockCharacter : public Achievement {
public:
    bool useCountOnly = false;
    std::vector<int> characterIds;

    void Fields(engine::FieldVisitor& f) override;
    void UpdateAchievement() override;

    /// The templates whose saved unlock flag is set and, unless `useCountOnly`, whose id is listed; a
    /// template counts once however often its id is listed.
    int CountUnlocked(const std::vector<engine::Ref<Character>>& characters, DataManager& data) const;
};
