#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/math/AnimationCurve.h"
#include "game/core/KVBehaviour.h"
#include "game/detectors/ATargetDetector.h"

/// A thrown item that hops along arcs onto whatever its detector reports, with an effect at each
/// bounce, until its bounces run out or nothing is in reach when a hop begins.
class RicochetProjectile : public KVBehaviour {
public:
    // Editor values.
    /// Each hop's target is its `currentTarget` at the start of the hop.
    engine::Ref<ATargetDetector> targetDetector;
    /// Height profile of a hop over 0..1, as a factor of `jumpHeight`.
    engine::AnimationCurve jumpCurve;
    float jumpHeight = 0.0f;
    /// Seconds one hop takes.
    float jumpDuration = 0.0f;
    /// Bounces before the projectile ends: it makes at most this many + 1 hops.
    int nbBouncesMax = 0;
    /// Created at each bounce under the level map, removed 2 s later.
    engine::Ref<engine::ParticleSystem> fxOnBounce;

    int nbBounces() const { return _nbBounces; }

    void Fields(engine::FieldVisitor& f) override;

protected:
    void Start() override;

private:
    /// The farthest a hop may reach.
    static constexpr float _maxBounceDist = 100.0f;
    static constexpr float FX_LIFETIME = 2.0f;

    engine::Routine Hop();
    void Bounce();

    int _nbBounces = 0;
};
