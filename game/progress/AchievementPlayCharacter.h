#pragma once

#include "game/progress/Achievement.h"

/// Counts the levels won with the character `characterId`.
class AchievementPlayCharacter : public Achievement {
public:
    int characterId = 0;

    void Fields(engine::FieldVisitor& f) override;
    void Init() override;
};
