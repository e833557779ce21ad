#pragma once

#include "game/progress/Achievement.h"

/// Counts the levels won, with any character.
class AchievementPlayLevel : public Achievement {
public:
    void Init() override;
};
