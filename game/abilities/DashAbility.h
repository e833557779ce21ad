#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/abilities/AnAbilitySO.h"

/// Carries the character forward out of sight and puts it back on solid ground.
class DashAbility : public AnAbilitySO {
public:
    /// Units along the character's forward direction.
    float dashLength = 0.0f;
    /// Seconds.
    float dashDuration = 0.0f;
    /// Created where the dash starts and where it ends.
    engine::Ref<engine::GameObject> fxDash;
    /// Sound object of the dash's end; may be empty.
    engine::Ref<engine::GameObject> soundEndDash;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;
    void Prepare(Character* caster) override;

private:
    void EndDash(Character* caster);
    void SpawnFx(const glm::vec3& position) const;
    /// Puts the hidden caster back on the ground below it: over water covered by something it lands on
    /// top of that, over open water it stays where it is, and inside an obstacle rising above it it is
    /// lifted to the top surface under it.
    static void PutBackOnGround(engine::Transform* caster);
};
