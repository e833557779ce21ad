#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "game/abilities/AnAbilitySO.h"

/// Copies of the character that run beside it until the cooldown, or until they are killed.
class CloneAbility : public AnAbilitySO {
public:
    /// The whole part counts; below 1 gives none.
    float nbClones = 0.0f;
    /// Shown where a clone is created and where it is removed.
    engine::Ref<engine::ParticleSystem> fxOnCloneSpawned;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;
    void Prepare(Character* caster) override;
    void OnEnterCooldown() override;

    /// The living clones of the last use.
    const std::vector<engine::Ref<Character>>& clones() const { return _clones; }

private:
    void SpawnClone(Character* caster);
    void RemoveClone(Character* clone);
    void SpawnFx(const glm::vec3& position) const;

    std::vector<engine::Ref<Character>> _clones;
};
