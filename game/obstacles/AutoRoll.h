#pragma once

#include "game/core/KVBehaviour.h"

/// A trigger zone that makes an airborne character roll and bounce, out of reach of the ground for a
/// quarter of a second.
class AutoRoll : public KVBehaviour {
protected:
    void OnTriggerEnter(engine::Collider* other) override;
};
