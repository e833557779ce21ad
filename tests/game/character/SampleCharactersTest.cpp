/*
 * Checks that the sample character assets fit the code that uses them: components and bones,
 * skins, animator parameters and clip events, sound files and ability holders. The tests load the
 * templates found under "Characters" and mostly read them as they are, without stepping a frame;
 * the last one also makes copies to see which references follow the copy. A new sample character
 * is picked up by the template tests without a change here, while a new sound has to be added to
 * the list of names by hand.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/Renderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/abilities/AbilityHolder.h"
#include "game/character/Character.h"
#include "game/character/CharacterSkin.h"
#include "game/character/SoundCharacter.h"
#include "game/flow/Game.h"
#include "game/maps/Map.h"
#include "game/player/Player.h"
#include "services/KVBootstrapper.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using SampleCharactersTest = kvtest::EngineTest;

std::vector<Character*> Templates() {
    return Resources::LoadAll<Character>("Characters");
}

TEST_F(SampleCharactersTest, TemplatesCarryWhatTheCharacterNeeds) {
    std::vector<Character*> characters = Templates();
    ASSERT_GE(characters.size(), 2u);
    // Nicknames and ids are collected in sets, where a duplicate disappears. The sizes are
    // compared with the number of characters at the end, so two templates with the same id fail
    // there.
    std::set<std::string> nicknames;
    std::set<int> ids;
    bool man = false;
    bool woman = false;
    for (Character* c : characters) {
        SCOPED_TRACE(c->gameObject()->name());
        nicknames.insert(c->nickname);
        ids.insert(c->id);
        (c->isMan ? man : woman) = true;
        EXPECT_GE(c->pitch, 0.7f);
        EXPECT_LE(c->pitch, 1.5f);
        EXPECT_GT(c->baseHps, 0.0f);
        // The ragdoll root and the two pivots are references set in the asset, so one left empty
        // shows up here.
        EXPECT_TRUE(c->ragdollRoot && c->backPivot && c->handPivot);
        EXPECT_TRUE(c->GetComponent<Rigidbody>());
        EXPECT_TRUE(c->GetComponent<SoundCharacter>());

        // GetComponent returns the first match, so the order of colliders in the asset matters:
        // code that asks for the Collider gets the trigger capsule as long as it comes first.
        auto* main = dynamic_cast<CapsuleCollider*>(c->GetComponent<Collider>());
        ASSERT_NE(main, nullptr) << "the main collider is the first collider, a capsule";
        EXPECT_TRUE(main->isTrigger()) << "the trigger area";
        SphereCollider* sphere = c->GetComponent<SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        EXPECT_FALSE(sphere->isTrigger());
        std::vector<CapsuleCollider*> bones = c->GetComponentsInChildren<CapsuleCollider>();
        // The search starts at the character itself, so the six include the main capsule and leave
        // at least five bones.
        EXPECT_GE(bones.size(), 6u);
        for (CapsuleCollider* bone : bones) {
            if (bone == main) continue;
            // Bones start disabled and kinematic, and death turns them into a ragdoll. An enabled
            // one would collide while the character is still running.
            EXPECT_FALSE(bone->enabled()) << bone->gameObject()->name();
            Rigidbody* body = bone->GetComponent<Rigidbody>();
            ASSERT_NE(body, nullptr) << bone->gameObject()->name();
            EXPECT_TRUE(body->isKinematic());
        }

        CharacterSkin* skin = c->GetComponent<CharacterSkin>();
        ASSERT_NE(skin, nullptr);
        EXPECT_GE(skin->_skins.size(), 1u);
        EXPECT_LE(skin->_skins.size(), 10u);
        // A skin fills three parts, matching the three lists of renderer slots below, so one empty
        // material would leave a part without its look.
        for (const Ref<Skin>& s : skin->_skins) EXPECT_TRUE(s && s->first && s->second && s->third);
        for (auto* part : {&skin->_materialInRendererPart1, &skin->_materialInRendererPart2,
                           &skin->_materialInRendererPart3}) {
            EXPECT_FALSE(part->empty());
            for (const MaterialInRenderer& slot : *part) {
                ASSERT_TRUE(slot.renderer);
                // The cast turns a negative index into a huge number, so this one comparison
                // rejects both ends of the range.
                EXPECT_LT(static_cast<size_t>(slot.materialIndex), slot.renderer->sharedMaterials().size());
            }
        }
    }
    EXPECT_EQ(nicknames.size(), characters.size());
    EXPECT_EQ(ids.size(), characters.size());
    // Needs at least one of each, since the voices differ between them.
    EXPECT_TRUE(man && woman);
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(SampleCharactersTest, ControllerHasEveryParameterAndEventTheCodeUses) {
    for (Character* c : Templates()) {
        SCOPED_TRACE(c->gameObject()->name());
        Animator* animator = c->GetComponent<Animator>();
        ASSERT_TRUE(animator && animator->controller);
        const AnimatorController& controller = *animator->controller;
        // FindParameter gives a negative index for an unknown name, which is tested before the
        // index is used. The type matters as well: "Run" declared as a trigger would fail.
        auto has = [&](const char* name, AnimatorParameterType type) {
            int i = controller.FindParameter(name);
            return i >= 0 && controller.parameters[static_cast<size_t>(i)].type == type;
        };
        for (const char* trigger : {"Jump", "Slide", "Roll", "Win"})
            EXPECT_TRUE(has(trigger, AnimatorParameterType::Trigger)) << trigger;
        for (const char* flag : {"Run", "WallRight", "WallLeft"})
            EXPECT_TRUE(has(flag, AnimatorParameterType::Bool)) << flag;
        // Gathers the function names from the events of the controller's states; a set, because
        // several clips may call the same one.
        std::set<std::string> called;
        for (const AnimatorState& state : controller.states)
            for (const AnimationClipEvent& e : state.events) called.insert(e.function);
        const TypeInfo* soundCharacter = TypeRegistry::Get().Find("SoundCharacter");
        ASSERT_NE(soundCharacter, nullptr);
        // The two loops check opposite directions: here that each operation of SoundCharacter is
        // called by some clip, below that each called name can be found as an operation. A renamed
        // operation breaks both.
        for (const auto& [name, op] : soundCharacter->operations)
            EXPECT_TRUE(called.count(name)) << name << " is called by a clip";
        for (const std::string& name : called)
            EXPECT_TRUE(TypeRegistry::Get().FindOperation(typeid(SoundCharacter), name)) << name;
    }
}

TEST_F(SampleCharactersTest, EverySoundTheCharacterPlaysHasAClip) {
    std::vector<std::string> names = {"BloodyPunch",   "BreakBarrel", "Woosh2",    "NinjaManWin",
                                      "NinjaWomanWin", "Footstep2",   "swordslice"};
    // The numbering differs by sound: JumpMan starts at 0 and has six clips, while the other
    // numbered groups start at 1.
    for (int i = 0; i <= 5; ++i) names.push_back("JumpMan" + std::to_string(i));
    for (int i = 1; i <= 2; ++i) names.push_back("JumpWoman" + std::to_string(i));
    for (int i = 1; i <= 7; ++i) names.push_back("DeathMan" + std::to_string(i));
    for (int i = 1; i <= 7; ++i) names.push_back("DeathWoman" + std::to_string(i));
    for (int i = 1; i <= 2; ++i) names.push_back("Slide" + std::to_string(i));
    for (int i = 1; i <= 4; ++i) names.push_back("SwordSwipe" + std::to_string(i));
    for (const std::string& name : names)
        EXPECT_NE(Resources::Load<AudioClip>("Sounds/Effects/" + name), nullptr) << name;
}

}  // namespace

namespace {

TEST_F(SampleCharactersTest, EachCharacterBringsTwoAbilityHoldersOfItsOwn) {
    for (Character* tpl : Templates()) {
        SCOPED_TRACE(tpl->nickname);
        ASSERT_TRUE(tpl->PrimaryAbility() && tpl->SecondaryAbility());
        EXPECT_NE(tpl->PrimaryAbility(), tpl->SecondaryAbility());
        EXPECT_TRUE(tpl->PrimaryAbility()->ability && tpl->SecondaryAbility()->ability);
        // References inside the template must be redirected to the matching parts of the copy;
        // otherwise copies would share the template's holders. The ability a holder points to is
        // an asset outside the object, so it stays the same one.
        Character* copy = Instantiate(tpl);
        EXPECT_EQ(copy->PrimaryAbility()->gameObject(), copy->gameObject()) << "the copy points at its own holders";
        EXPECT_EQ(copy->PrimaryAbility()->ability.get(), tpl->PrimaryAbility()->ability.get()) << "assets are shared";
        EXPECT_NE(copy->PrimaryAbility(), copy->SecondaryAbility());
    }
}

}  // namespace
