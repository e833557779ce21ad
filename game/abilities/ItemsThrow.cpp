/*
 * Slows or speeds the caster's run and throws the listed items in turn through the shared
 * InvokeIntervals routine, which calls ThrowNext once per interval. The position in the list and
 * the caster are kept in the asset between calls, so UseAbility sets both before starting the
 * routine.
 */
#include "game/abilities/ItemsThrow.h"

#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"

using namespace engine;

namespace {
const TypeRegistration<ItemsThrow, AnAbilitySO> kType{"ItemsThrow"};
}  // namespace

void ItemsThrow::Fields(FieldVisitor& f) {
    AnAbilitySO::Fields(f);
    f("itemsToThrow", itemsToThrow);
    f("delayStart", delayStart);
    f("delayByItems", delayByItems);
    f("animationTrigger", animationTrigger);
    f("variableFromChara", variableFromChara);
    f("speedMultiplier", speedMultiplier);
}

void ItemsThrow::UseAbility(Character* caster) {
    _itemsThrew = 0;
    _caster = caster;
    caster->runSpeed = caster->speedBase * speedMultiplier;
    caster->animator->SetTrigger(animationTrigger);
    // Three items at 0.5 seconds give 1.5, which is both the routine's duration and the delay
    // before NormalSpeed.
    const float throwTime = delayByItems * static_cast<float>(itemsToThrow.size());
    caster->StartRoutine(InvokeIntervals(delayStart, delayByItems, throwTime, [this] { ThrowNext(); }));
    // The wait before the first item is not part of the slowed run.
    caster->Invoke("NormalSpeed", throwTime);
}

void ItemsThrow::Prepare(Character* caster) {
    AnAbilitySO::Prepare(caster);
    for (const Ref<GameObject>& item : itemsToThrow)
        if (item) PrepareCopies(item.get(), 2);
}

void ItemsThrow::ThrowNext() {
    // Stops a call past the end of the list from indexing it, and one that comes after the caster
    // is gone from using it.
    if (_itemsThrew >= static_cast<int>(itemsToThrow.size()) || !_caster) return;
    const Transform* body = _caster->transform();
    GameObject* item = itemsToThrow[static_cast<size_t>(_itemsThrew)].get();
    if (item) Instantiate(item, body->position() + variableFromChara, body->rotation(), Game::LevelParent());
    // Advances for an empty slot too, so that slot costs one interval and the items after it still
    // get their turn.
    ++_itemsThrew;
}
