#pragma once

#include "game/core/KVBehaviour.h"

/// Kills anything damageable that falls into its trigger: the damageable on the collider's object or
/// its nearest parent that has one.
class Water : public KVBehaviour {
protected:
    void OnTriggerEnter(engine::Collider* other) override;
};
