#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/abilities/AnAbilitySO.h"

/// Throws a series of items, one per interval, from beside the character; the items' own components
/// fly them.
class ItemsThrow : public AnAbilitySO {
public:
    /// Thrown in list order.
    std::vector<engine::Ref<engine::GameObject>> itemsToThrow;
    /// Seconds before the first item.
    float delayStart = 0.0f;
    /// Seconds between items.
    float delayByItems = 0.0f;
    std::string animationTrigger;
    /// Where an item is created relative to the character's position, world axes (it does not turn
    /// with the character).
    glm::vec3 variableFromChara{0.0f};
    /// Run speed while throwing, times the character's base speed.
    float speedMultiplier = 1.0f;

    void Fields(engine::FieldVisitor& f) override;
    void UseAbility(Character* caster) override;
    void Prepare(Character* caster) override;

private:
    void ThrowNext();

    // Of the last use.
    int _itemsThrew = 0;
    engine::Ref<Character> _caster;
};
