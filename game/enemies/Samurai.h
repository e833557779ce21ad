#pragma once

#include "engine/core/Event.h"
#include "game/damage/ADamageable.h"

/// A samurai enemy. For now it carries what the level maps rely on: the component type and the
/// process-wide death event, fired once per death.
class Samurai : public ADamageable {
public:
    using SamuraiEvent = engine::Event<Samurai*>;
    static SamuraiEvent onSamuraiKilled;

    void Kill() override;

private:
    bool _isDead = false;
};
