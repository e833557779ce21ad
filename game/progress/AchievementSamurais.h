#pragma once

#include "game/progress/Achievement.h"

/// Counts the samurai killed, by any cause.
class AchievementSamurais : public Achievement {
public:
    void Init() override;
};
