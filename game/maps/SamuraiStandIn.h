#pragma once

// A map keeps its living samurai and drops each one at its death. Until the samurai class is in the
// build, this stand-in carries what the map uses: the component type and the process-wide death event
// (fired once per death, by `Kill`). Once game/enemies/Samurai.h exists it is used instead and this file
// can go.
#if __has_include("game/enemies/Samurai.h")
#include "game/enemies/Samurai.h"
#else
#include "engine/core/Event.h"
#include "engine/core/StaticReset.h"
#include "game/foundation/KVBehaviour.h"

class Samurai : public KVBehaviour {
public:
    using SamuraiEvent = engine::Event<Samurai*>;
    static inline SamuraiEvent onSamuraiKilled;

    virtual void Kill() {
        if (_isDead) return;
        _isDead = true;
        onSamuraiKilled.Invoke(this);
    }

private:
    bool _isDead = false;
    static inline engine::StaticReset _reset{[] { onSamuraiKilled.RemoveAll(); }};
};
#endif
