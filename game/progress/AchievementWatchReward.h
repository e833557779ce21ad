#pragma once

#include "game/progress/Achievement.h"

/// Counts the rewarded adverts earned from its row on the weapons screen.
class AchievementWatchReward : public Achievement {
public:
    /// Score + 1, saved.
    void AddPoint() { AddPointAndSave(); }
};
