/*
 * Checks the ability assets loaded from the "Abilities" resources: the values and templates they
 * hold, the animator triggers they name, the kinds that characters and weapons carry, and the
 * copies they put into the engine's copy pool. Kinds are told apart by dynamic_cast, so a new kind
 * needs its own branch in the cast chains here. The pool tests spawn a caster, call Prepare with
 * it, run a frame and only then count the copies.
 */
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/core/CopyPool.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/abilities/AbilityHolder.h"
#include "game/abilities/AxeAbility.h"
#include "game/abilities/CloneAbility.h"
#include "game/abilities/DashAbility.h"
#include "game/abilities/DeltaPlane.h"
#include "game/abilities/FlyAbility.h"
#include "game/abilities/ItemsThrow.h"
#include "game/abilities/JumpAbility.h"
#include "game/abilities/MeleeAbility.h"
#include "game/abilities/ShieldAbility.h"
#include "game/abilities/SpeedBoost.h"
#include "game/character/Character.h"
#include "game/character/SoundPrefab.h"
#include "game/weapons/Weapon.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

using SampleAbilitiesTest = kvtest::CharacterTest;

std::vector<AnAbilitySO*> Abilities() {
    return Resources::LoadAll<AnAbilitySO>("Abilities");
}

// The asserts return from this helper alone, so the caller goes on to the ability's other checks.
// The trace adds the field's name to a failure, as one ability can hold two sound objects.
void ExpectSoundObject(const GameObject* prefab, const char* field) {
    SCOPED_TRACE(field);
    ASSERT_NE(prefab, nullptr);
    const SoundPrefab* sound = prefab->GetComponent<SoundPrefab>();
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->audio);
}

// The triggers each ability sets on the character's animator.
std::vector<std::string> TriggersOf(const AnAbilitySO* a) {
    // The first cast that matches decides, so a kind that derived from another one in this chain
    // would have to stand before it.
    if (const auto* k = dynamic_cast<const DeltaPlane*>(a))
        return {k->animatorOpenTrigger, k->animatorCloseTrigger};
    // The one trigger spelled out here instead of read from a field of the asset.
    if (dynamic_cast<const FlyAbility*>(a)) return {"Fly"};
    if (const auto* k = dynamic_cast<const JumpAbility*>(a)) return {k->animationTrigger};
    if (const auto* k = dynamic_cast<const AxeAbility*>(a)) return {k->animationTrigger};
    if (const auto* k = dynamic_cast<const MeleeAbility*>(a)) return {k->animationTrigger};
    if (const auto* k = dynamic_cast<const ItemsThrow*>(a)) return {k->animationTrigger};
    // With no trigger to set, the trigger test just plays Idle for the ability and moves on to the
    // next.
    return {};
}

TEST_F(SampleAbilitiesTest, EveryAbilityHasTheValuesAndTemplatesOfItsKind) {
    const std::vector<AnAbilitySO*> abilities = Abilities();
    // An empty or partial load would otherwise pass, as the loop would have little or nothing to
    // check.
    ASSERT_GE(abilities.size(), 10u);
    for (AnAbilitySO* a : abilities) {
        SCOPED_TRACE(a->name());
        if (a->AudioPrefab) ExpectSoundObject(a->AudioPrefab.get(), "AudioPrefab");
        if (auto* k = dynamic_cast<DashAbility*>(a)) {
            EXPECT_GT(k->dashLength, 0.0f);
            EXPECT_GT(k->dashDuration, 0.0f);
            EXPECT_TRUE(k->fxDash);
            // Unlike AudioPrefab, which may be unset, the dash's end sound is required: a null
            // here fails the helper's first assert.
            ExpectSoundObject(k->soundEndDash.get(), "soundEndDash");
        } else if (auto* k = dynamic_cast<DeltaPlane*>(a)) {
            EXPECT_GT(k->jumpForce, 0.0f);
            EXPECT_GT(k->gravityResistance, 0.0f);
            EXPECT_GT(k->speedMultiplier, 1.0f);
            EXPECT_GT(a->activeTime, 0.0f);
        } else if (auto* k = dynamic_cast<FlyAbility*>(a)) {
            EXPECT_GT(k->nbFlaps, 0);
            EXPECT_GT(k->flapDelay, 0.0f);
            EXPECT_GT(k->flapForce.y, 0.0f);
        } else if (auto* k = dynamic_cast<JumpAbility*>(a)) {
            // Above 0 is enough here, while the glider and the boost need more than 1: a jump with
            // 0.8 passes, a boost with 0.8 does not.
            EXPECT_GT(k->speedMultiplier, 0.0f);
        } else if (auto* k = dynamic_cast<SpeedBoost*>(a)) {
            EXPECT_TRUE(k->fxBoostActive);
            EXPECT_GT(k->speedMultiplier, 1.0f);
            EXPECT_GT(a->activeTime, 0.0f);
        } else if (auto* k = dynamic_cast<ShieldAbility*>(a)) {
            EXPECT_TRUE(k->fxShield);
            EXPECT_GT(a->activeTime, 0.0f);
        } else if (auto* k = dynamic_cast<CloneAbility*>(a)) {
            // nbClones is a float that the readying test casts to a whole count, so 0.5 would
            // become 0 copies there.
            EXPECT_GE(k->nbClones, 1.0f);
            EXPECT_TRUE(k->fxOnCloneSpawned);
            EXPECT_GT(a->activeTime, 0.0f);
        } else if (auto* k = dynamic_cast<AxeAbility*>(a)) {
            // An assert, since the next line reads through the reference. It ends the whole test,
            // so the abilities after this one go unchecked.
            ASSERT_TRUE(k->_fxWave);
            const Collider* wave = k->_fxWave->GetComponent<SphereCollider>();
            EXPECT_TRUE(wave && wave->isTrigger()) << "the wave grows a sphere trigger";
        } else if (auto* k = dynamic_cast<MeleeAbility*>(a)) {
            ASSERT_TRUE(k->_damage);
            const Collider* zone = k->_damage->GetComponent<Collider>();
            EXPECT_TRUE(zone && zone->isTrigger()) << "a damage zone";
        } else if (auto* k = dynamic_cast<ItemsThrow*>(a)) {
            // With an empty list the loop below would check nothing and pass.
            ASSERT_FALSE(k->itemsToThrow.empty());
            EXPECT_GT(k->delayByItems, 0.0f);
            for (const Ref<GameObject>& item : k->itemsToThrow) {
                ASSERT_TRUE(item);
                EXPECT_TRUE(item->CompareTag("Killer"));
                EXPECT_NE(item->GetComponent<Rigidbody>(), nullptr);
            }
        } else {
            // An asset of a new kind fails here until it gets a branch above.
            ADD_FAILURE() << "of no known kind";
        }
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(SampleAbilitiesTest, EveryTriggerTheAbilitiesSetLeadsToAState) {
    Character* c = Spawn();
    Frames(3);
    Animator* animator = c->animator.get();
    for (const AnAbilitySO* a : Abilities()) {
        SCOPED_TRACE(a->name());
        // Brings the animator back from wherever the previous ability's triggers left it, so that
        // each ability is judged from the same state.
        animator->Play("Idle");
        Frame();
        // In order: the glider's close trigger leaves the state its open trigger led to.
        for (const std::string& trigger : TriggersOf(a)) {
            SCOPED_TRACE(trigger);
            // A negative index means the controller has no such parameter. The assert has to come
            // before the cast to size_t, which would turn -1 into a huge index.
            const int index = animator->controller->FindParameter(trigger);
            ASSERT_GE(index, 0);
            EXPECT_EQ(animator->controller->parameters[static_cast<size_t>(index)].type,
                      AnimatorParameterType::Trigger);
            // An own string, so that the comparison after the trigger is with the old state's
            // name.
            const std::string before(animator->currentStateName());
            animator->SetTrigger(trigger);
            // The new state must still be current after ten frames: one that has already returned
            // to the state before the trigger fails too.
            Frames(10);
            EXPECT_NE(animator->currentStateName(), before) << "from " << before;
        }
    }
}

TEST_F(SampleAbilitiesTest, CharactersAndWeaponsTogetherCarryEveryKind) {
    std::set<std::string> kinds;
    // typeid of the dereferenced pointer gives the object's own class, so two assets of one class
    // add a single entry. The assert must come first because typeid throws on a dereferenced null
    // pointer; it leaves only the lambda, and the loops go on.
    auto add = [&](const AnAbilitySO* a) {
        ASSERT_NE(a, nullptr);
        kinds.insert(typeid(*a).name());
    };
    for (Character* c : Resources::LoadAll<Character>("Characters")) {
        SCOPED_TRACE(c->nickname);
        add(c->PrimaryAbility()->ability.get());
        add(c->SecondaryAbility()->ability.get());
    }
    for (Weapon* w : Resources::LoadAll<Weapon>("Weapons")) add(w->ability.get());
    // Ten is the number of kinds the values test tells apart. The match is exact, so an eleventh
    // kind fails as a missing one does.
    EXPECT_EQ(kinds.size(), 10u);
}

// Readied copies wait in the pool, so that a first use during play takes nothing from the heap.
TEST_F(SampleAbilitiesTest, TheAxeAndTheCloneReadyWhatTheyCopy) {
    Character* caster = Spawn();
    AxeAbility* axe = nullptr;
    CloneAbility* clone = nullptr;
    // No break: if several assets share a kind, the last one loaded is used.
    for (AnAbilitySO* a : Abilities()) {
        if (auto* k = dynamic_cast<AxeAbility*>(a)) axe = k;
        if (auto* k = dynamic_cast<CloneAbility*>(a)) clone = k;
    }
    ASSERT_NE(axe, nullptr);
    ASSERT_NE(clone, nullptr);
    axe->Prepare(caster);
    clone->Prepare(caster);
    Frame();
    CopyPool& pool = engine().copyPool();
    EXPECT_EQ(pool.CopiesShapedAs(axe->_fxWave.get()), 2u);
    // With nbClones at 3, for example, the pool must hold 3 copies here and 2 after the
    // Instantiate below has taken one.
    EXPECT_EQ(pool.CopiesShapedAs(caster->gameObject()), static_cast<size_t>(clone->nbClones));
    GameObject* copy = Instantiate(caster->gameObject());
    EXPECT_EQ(pool.CopiesShapedAs(caster->gameObject()), static_cast<size_t>(clone->nbClones) - 1)
        << "a copy of the caster comes from the readied ones";
    EXPECT_NE(copy->GetComponent<Character>(), nullptr);
}

}  // namespace

namespace {

// The copies the pool holds of a template (null: none asked for).
size_t Readied(Engine& engine, const GameObject* original) {
    // A null template counts as 0 instead of being passed to the pool, so a dash without its
    // effect fails as 0 against 4.
    return original ? engine.copyPool().CopiesFrom(original) : 0;
}

}  // namespace

// Every sample ability readies, for its caster, the effects and sound objects a use makes: its sound for a
// use and the next at least, the dash's effect where it starts and ends for two dashes, one strike, shield
// or boost effect at a time and one more for the frame it goes in.
TEST_F(SampleAbilitiesTest, EveryAbilityReadiesItsEffectsAndSoundObjects) {
    Character* caster = Spawn();
    for (AnAbilitySO* a : Abilities()) {
        SCOPED_TRACE(typeid(*a).name());
        // Abilities may share a template, such as one sound object. Without the clearing, copies
        // readied for the previous ability would count for this one.
        engine().copyPool().Clear();
        a->Prepare(caster);
        Frame();
        if (a->AudioPrefab) {
            EXPECT_GE(Readied(engine(), a->AudioPrefab.get()), 2u);
        }
        if (auto* dash = dynamic_cast<DashAbility*>(a)) {
            // Two dashes with two effects each make 4; the count is exact, so readying too many
            // fails as well.
            EXPECT_EQ(Readied(engine(), dash->fxDash.get()), 4u);
            if (dash->soundEndDash) {
                EXPECT_GE(Readied(engine(), dash->soundEndDash.get()), 2u);
            }
        }
        if (auto* melee = dynamic_cast<MeleeAbility*>(a)) {
            EXPECT_EQ(Readied(engine(), melee->_damage.get()), 2u);
        }
        // fxShield is a component, while the pool is asked about a game object, hence the step
        // through gameObject() and the null test before it.
        if (auto* shield = dynamic_cast<ShieldAbility*>(a); shield && shield->fxShield) {
            EXPECT_EQ(Readied(engine(), shield->fxShield->gameObject()), 2u);
        }
        if (auto* boost = dynamic_cast<SpeedBoost*>(a); boost && boost->fxBoostActive) {
            EXPECT_EQ(Readied(engine(), boost->fxBoostActive->gameObject()), 2u);
        }
    }
}
