/*
 * Covers two character features: material swaps by skin, and sounds started by name, by animation
 * or by spawned sound objects. The skin tests call SetMaterials on the loaded template or on a
 * live copy, then read the renderers' shared material lists back by address. The sound tests play
 * through a spawned character or a template object and read what the mixer's recorder holds, as
 * the latest record or as a count per clip. Since that record builds up over a test, it is cleared
 * wherever earlier plays would spoil the result.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/fx/Renderer.h"
#include "game/character/Character.h"
#include "game/character/CharacterSkin.h"
#include "game/character/SoundCharacter.h"
#include "game/character/SoundPrefab.h"
#include "game/player/Player.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

using SkinTest = kvtest::CharacterTest;

// Null means either that no child lies at the path or that the object there has no Renderer. Paths
// start at the character's own transform.
Renderer* RendererAt(Character* c, const char* path) {
    Transform* t = c->transform()->Find(path);
    return t ? t->gameObject()->GetComponent<Renderer>() : nullptr;
}

TEST_F(SkinTest, SkinOnTheTemplateShowsOnTheNextCopy) {
    Character* first = Spawn();
    Renderer* body = RendererAt(first, "Ragdoll/Hips/BodyMesh");
    Renderer* head = RendererAt(first, "Ragdoll/Hips/Spine/Head/HeadMesh");
    ASSERT_TRUE(body && head);
    // Kept as an address to compare with the second copy's slot 0, so both copies must share the
    // same material rather than own clones of it.
    Material* skinTone = head->sharedMaterials()[0].get();

    CharacterSkin* templateSkin = Resources::Load<CharacterSkin>("Characters/Ninja");
    ASSERT_GE(templateSkin->_skins.size(), 3u);
    // Index 2 needs at least three skins, which the assertion above makes sure of.
    Skin* skin = templateSkin->_skins[2].get();
    templateSkin->SetMaterials(skin);
    EXPECT_NE(body->sharedMaterials()[0].get(), skin->first.get()) << "the live copy keeps its colour";

    // From here `body` and `head` point into a destroyed object, so they must be looked up again
    // on the second copy before use.
    Object::DestroyImmediate(first->gameObject());
    Character* second = Spawn();
    body = RendererAt(second, "Ragdoll/Hips/BodyMesh");
    head = RendererAt(second, "Ragdoll/Hips/Spine/Head/HeadMesh");
    EXPECT_EQ(body->sharedMaterials()[0].get(), skin->first.get());
    EXPECT_EQ(body->sharedMaterials()[1].get(), skin->third.get()) << "a renderer listed twice gets both";
    EXPECT_EQ(head->sharedMaterials()[1].get(), skin->second.get());
    EXPECT_EQ(head->sharedMaterials()[0].get(), skinTone) << "slots not listed are kept";
}

TEST_F(SkinTest, SetMaterialsOnTheLiveCharacter) {
    Character* c = Spawn("Characters/Kunoichi");
    CharacterSkin* skins = c->GetComponent<CharacterSkin>();
    Renderer* body = RendererAt(c, "Ragdoll/Hips/BodyMesh");
    // Each pass overwrites the materials of the pass before on the same renderer, so a swap that
    // worked only once would fail from the second skin on.
    for (const Ref<Skin>& skin : skins->_skins) {
        skins->SetMaterials(skin.get());
        EXPECT_EQ(body->sharedMaterials()[0].get(), skin->first.get());
        EXPECT_EQ(body->sharedMaterials()[1].get(), skin->third.get());
    }
}

TEST_F(SkinTest, ASlotPastTheRenderersMaterialsIsReportedNotWritten) {
    Character* c = Spawn();
    CharacterSkin* skins = c->GetComponent<CharacterSkin>();
    Renderer* body = RendererAt(c, "Ragdoll/Hips/BodyMesh");
    const size_t count = body->sharedMaterials().size();
    skins->_materialInRendererPart1[0].materialIndex = 7;
    skins->SetMaterials(skins->_skins[1].get());
    // The size check rules out a list grown to make room for slot 7, and the count demands one
    // report for the one call.
    EXPECT_EQ(body->sharedMaterials().size(), count);
    EXPECT_EQ(logs().Count(LogLevel::Error, "no material 7"), 1);
}

class SoundTest : public kvtest::CharacterTest {
protected:
    // The pointer leads into the recorder's own list, so use it before another sound plays or the
    // list is cleared. Null means nothing has played.
    const AudioPlayRecord* Last() const {
        const auto& played = AudioMixer::Recorder()->played();
        return played.empty() ? nullptr : &played.back();
    }
};

TEST_F(SoundTest, AnimationEventSoundsTable) {
    Character* c = Spawn();
    SoundCharacter* sounds = c->GetComponent<SoundCharacter>();
    struct Case {
        const char* operation;
        const char* clip;
        // A numbered clip may carry a suffix, so its name is compared as a prefix only; the others
        // must match in full.
        bool numbered;
        float volume;
        float pitchMin;
        float pitchMax;
    };
    for (const Case& k : {Case{"SoundFootstep", "Footstep2", false, 0.2f, 0.8f, 1.2f},
                          Case{"SoundAttackSpear", "SwordSwipe", true, 1.0f, 0.8f, 1.2f},
                          Case{"SoundSword", "swordslice", false, 0.9f, 1.0f, 1.2f},
                          Case{"SoundJump", "JumpMan", true, 0.9f, 1.0f, 1.2f},
                          Case{"SoundYari", "SwordSwipe1", false, 0.9f, 1.0f, 1.2f}}) {
        // Without this, an operation that played nothing would pass on the record left by the row
        // before.
        ClearSounds();
        ASSERT_TRUE(sounds->CallOperation(k.operation)) << k.operation << " is callable by name";
        const AudioPlayRecord* r = Last();
        ASSERT_NE(r, nullptr) << k.operation;
        if (k.numbered) {
            EXPECT_TRUE(r->clip.starts_with(k.clip)) << r->clip;
        } else {
            EXPECT_EQ(r->clip, k.clip);
        }
        EXPECT_FLOAT_EQ(r->volume, k.volume) << k.operation;
        EXPECT_GE(r->pitch, k.pitchMin) << k.operation;
        EXPECT_LE(r->pitch, k.pitchMax) << k.operation;
        Frames(3);
    }
    // Looked up after the whole table, so the source must outlast the frames run for the later
    // rows.
    AudioSource* spatial = c->GetComponentInChildren<AudioSource>();
    ASSERT_NE(spatial, nullptr) << "the spear swipe plays attached to the character";
    EXPECT_FLOAT_EQ(spatial->spatialBlend, 1.0f);
}

TEST_F(SoundTest, FootstepsFollowTheRunAnimationAndStopInFlight) {
    Ground();
    Character* c = Spawn();
    SetState(Game::States::Playing);
    Seconds(1.0f);
    EXPECT_GE(Played("Footstep2"), 2) << "the run clip calls the footstep";
    c->IsFireball = true;
    // Two frames let the switch take effect before clearing, so a footstep from the last moment of
    // running is not counted in the silent second.
    Frames(2);
    ClearSounds();
    Seconds(1.0f);
    EXPECT_EQ(Played("Footstep2"), 0) << "silent while a fireball";
    c->IsFireball = false;
    Seconds(1.0f);
    EXPECT_GE(Played("Footstep2"), 2);
}

TEST_F(SoundTest, TwoSoundObjectsWithTheSameClipBothPlay) {
    AudioClip* clip = Resources::Load<AudioClip>("Sounds/Effects/woosh");
    ASSERT_NE(clip, nullptr);
    // The template stays outside the scene, so the expected count of 2 comes from its two copies
    // alone.
    GameObject* tpl = GameObject::CreateDetached("WooshSound");
    tpl->AddComponent<SoundPrefab>()->audio = clip;
    Instantiate(tpl);
    Instantiate(tpl);
    Frame();
    EXPECT_EQ(Played("woosh"), 2);
    // The template was not attached to a scene, so the test removes it itself.
    Object::DestroyImmediate(tpl);
}

}  // namespace
