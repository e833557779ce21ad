#pragma once

#include "engine/core/Fields.h"

/// The saved state of one weapon challenge: {"score":N,"isUnlock":b}.
struct AchievementData {
    int score = 0;
    bool isUnlock = false;

    void Fields(engine::FieldVisitor& f) {
        f("score", score);
        f("isUnlock", isUnlock);
    }
};
