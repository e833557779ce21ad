/*
 * Checks what happens when a running character touches tagged boxes, enters animation zones,
 * strays past a roof's side or dies. The fixture lays ground, spawns a character and switches to
 * Playing; a test then puts a box beside or ahead of the runner, steps frames and reads back
 * health, run speed, animator flags and recorded sounds. Distances and frame counts belong
 * together: at a base speed of 25 and steps of 0.02 s a runner covers 0.5 per frame, so moving a
 * zone means recounting the frames that follow. Other tests skip the boxes and drive the wall run
 * or the kill directly.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/Character.h"
#include "game/character/EventAnim.h"
#include "game/character/Roof.h"
#include "game/character/RoofCollider.h"
#include "game/flow/Game.h"
#include "menus/screens/MenuGame.h"
#include "support/CharacterTest.h"

using namespace engine;

namespace {

class ContactsTest : public kvtest::CharacterTest {
protected:
    // A character running along +z on a long roof.
    Character* Runner(std::string_view path = "Characters/Ninja") {
        Ground();
        Character* c = Spawn(path);
        SetState(Game::States::Playing);
        // After these frames the character is in its run and has left the origin, so tests place
        // things relative to its current position.
        Frames(5);
        return c;
    }
    // An obstacle that touches the character's side at once.
    void ObstacleBeside(Character* c) {
        // The box is 0.5 wide and centred 0.6 to the side, so it spans 0.35 to 0.85 from the
        // character's middle and reaches from its position to 1.0 ahead. That is close enough to
        // touch at the next step without standing in the middle of its path.
        glm::vec3 p = c->transform()->position();
        Box("Obstacle", glm::vec3(p.x + 0.6f, p.y + 0.5f, p.z + 0.5f), glm::vec3(0.5f, 1.0f, 1.0f),
            "Obstacle");
    }
    EventAnim* Zone(float z, const std::string& animName, float multiplier, float delay) {
        // Above the feet: only the trigger area meets it.
        GameObject* go =
            Box("Zone" + animName, glm::vec3(0.0f, 2.2f, z), glm::vec3(10.0f, 2.0f, 1.0f), "EventAnim");
        // A trigger reports the contact without stopping the runner, which passes through while
        // the zone takes effect.
        go->GetComponent<BoxCollider>()->SetIsTrigger(true);
        EventAnim* zone = go->AddComponent<EventAnim>();
        zone->animName = animName;
        zone->speedMultiplier = multiplier;
        zone->delay = delay;
        return zone;
    }
    void RunPast(Character* c, float z) {
        for (int i = 0; i < 500 && c->transform()->position().z < z; ++i) Frame();
    }
    // Returns the pitch of the first recorded clip whose name starts with `prefix`, because voices
    // such as "DeathMan3" end in a number. Without a match it returns -1, which equals no sample
    // character's pitch, so a missing sound fails the comparison.
    float PitchOf(std::string_view prefix) const {
        for (const AudioPlayRecord& r : AudioMixer::Recorder()->played())
            if (std::string_view(r.clip).starts_with(prefix)) return r.pitch;
        return -1.0f;
    }
};

// Physics steps of 0.01 s, so that two contacts can come 0.05 s apart.
class FineStepContactsTest : public ContactsTest {
protected:
    EngineSettings MakeSettings() override {
        // Starts from the base fixture's settings and changes the step alone. With steps of 0.02 s
        // a gap of 0.05 s would not be a whole number of steps.
        EngineSettings settings = ContactsTest::MakeSettings();
        settings.fixedDeltaTime = 0.01f;
        return settings;
    }
};

TEST_F(FineStepContactsTest, TwoObstacleContactsWithinTheInvincibility) {
    Character* c = Runner();
    // Three points leave the character alive after two counted hits of 1 each. A dead one ignores
    // contacts, and the third punch would then stay silent.
    c->SetHps(3.0f);
    ObstacleBeside(c);
    Frame(0.01f);
    EXPECT_FLOAT_EQ(c->hps(), 2.0f);
    // Four frames here and one after the new box make 5 × 0.01 = 0.05 s between the two contacts.
    Frames(4, 0.01f);
    ObstacleBeside(c);
    Frame(0.01f);
    EXPECT_FLOAT_EQ(c->hps(), 2.0f) << "0.05 s later the hit is ignored";
    EXPECT_EQ(Played("BloodyPunch"), 2) << "the sounds play on every contact";
    EXPECT_EQ(Played("DeathMan", true), 2);
    EXPECT_EQ(Played("DeathWoman", true), 0);
    EXPECT_FLOAT_EQ(PitchOf("DeathMan"), c->pitch);

    // Outlasts the invincibility, so health goes from 3 to 2, stays at 2 for the second box and
    // drops to 1 for the third.
    Frames(20, 0.01f);
    ObstacleBeside(c);
    Frame(0.01f);
    EXPECT_FLOAT_EQ(c->hps(), 1.0f) << "0.25 s later it hurts again";
    EXPECT_EQ(Played("BloodyPunch"), 3);
}

TEST_F(ContactsTest, RunningIntoAnObstacleKillsAndDeadCharactersIgnoreContacts) {
    Character* c = Runner("Characters/Kunoichi");
    int kills = 0;
    c->onKilled.Add([&] { ++kills; });
    // The wall's near face is 7.75 ahead, which takes about 0.31 s at speed 25, so the 0.6 s below
    // cover the crash and some time after it.
    Box("Wall", glm::vec3(0.0f, 1.5f, c->transform()->position().z + 8.0f), glm::vec3(10.0f, 3.0f, 0.5f),
        "Obstacle");
    Seconds(0.6f);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(c->isAlive());
    EXPECT_EQ(Played("DeathWoman", true), 1);
    EXPECT_EQ(Played("BloodyPunch"), 1);

    ObstacleBeside(c);
    Frame();
    EXPECT_EQ(Played("BloodyPunch"), 1) << "contacts while dead are ignored";
}

TEST_F(ContactsTest, UntaggedContactsDoNothing) {
    Character* c = Runner();
    // Same size and place as the box in ObstacleBeside, but without a tag: touching alone must
    // cost nothing.
    Box("Block", glm::vec3(0.6f, 0.5f, c->transform()->position().z + 0.5f), glm::vec3(0.5f, 1.0f, 1.0f));
    Frame();
    EXPECT_FLOAT_EQ(c->hps(), c->baseHps);
    EXPECT_EQ(Played("BloodyPunch"), 0);
}

TEST_F(ContactsTest, RollZoneChangesTheSpeedForItsDelay) {
    Character* c = Runner();
    Zone(c->transform()->position().z + 5.0f, "Roll", 1.5f, 0.8f);
    // The sound marks the frame of entry, from which the zone's delay is measured. The limit of
    // 100 frames keeps a zone that never fires from hanging the test.
    for (int i = 0; i < 100 && Played("Woosh2") == 0; ++i) Frame();
    ASSERT_EQ(Played("Woosh2"), 1);
    const float entered = Time::time();
    EXPECT_FLOAT_EQ(c->runSpeed, 1.5f * c->speedBase);
    // Set away from 1 on purpose, so that the last check proves that the end of the effect resets
    // the animator's speed too.
    c->animator->speed = 0.5f;
    Frame();
    EXPECT_TRUE(c->animator->IsInState("Roll") || c->animator->nextStateName() == "Roll");
    while (Time::time() - entered < 0.78f) Frame();
    EXPECT_FLOAT_EQ(c->runSpeed, 37.5f) << "still in the effect";
    // Three frames of 0.02 s carry the time from about 0.78 s past the 0.8 s delay.
    Frames(3);
    EXPECT_FLOAT_EQ(c->runSpeed, c->speedBase);
    EXPECT_FLOAT_EQ(c->animator->speed, 1.0f);
}

TEST_F(ContactsTest, SlideZoneWhileSlidingPlaysAgainButSlideDoesNot) {
    Character* c = Runner();
    c->Slide();
    EXPECT_TRUE(c->_isSliding);
    EXPECT_FLOAT_EQ(c->runSpeed, 1.25f * c->speedBase);
    EXPECT_EQ(Played("Slide", true), 1);
    c->Slide();
    EXPECT_EQ(Played("Slide", true), 1) << "Slide() while sliding does nothing";

    // The zone's speed of 0.8 × 25 = 20 has to replace the slide's 1.25 × 25 = 31.25. Its delay of
    // 2 s is far longer than the rest of the test, so the zone itself cannot be what restores the
    // speed later.
    Zone(c->transform()->position().z + 1.5f, "Slide", 0.8f, 2.0f);
    Frames(5);
    EXPECT_EQ(Played("Slide", true), 2) << "the zone plays its sound while sliding";
    EXPECT_FLOAT_EQ(c->runSpeed, 0.8f * c->speedBase);
    EXPECT_TRUE(c->_isSliding);
    Seconds(0.5f);
    EXPECT_FALSE(c->_isSliding) << "the slide's own end restores the speed";
    EXPECT_FLOAT_EQ(c->runSpeed, c->speedBase);
}

TEST_F(ContactsTest, WinZoneVoiceByCharacter) {
    struct Case {
        const char* path;
        const char* voice;
    };
    for (const Case& k :
         {Case{"Characters/Ninja", "NinjaManWin"}, Case{"Characters/Kunoichi", "NinjaWomanWin"}}) {
        ClearSounds();
        Character* c = Runner(k.path);
        // A multiplier of 0 stops the runner, and the 5 s delay outlasts the ten frames, so the
        // speed is still 0 when it is read.
        Zone(c->transform()->position().z + 2.0f, "Win", 0.0f, 5.0f);
        Frames(10);
        EXPECT_EQ(Played(k.voice), 1) << k.path;
        EXPECT_FLOAT_EQ(PitchOf(k.voice), c->pitch);
        EXPECT_FLOAT_EQ(c->runSpeed, 0.0f);
        // Back to Home with the character gone, so the next case starts its own Runner from the
        // same state.
        SetState(Game::States::Home);
        Object::DestroyImmediate(c->gameObject());
    }
}

TEST_F(ContactsTest, TutoJumpZoneShowsTheJumpHint) {
    GameObject* menuObject = GameObject::Create("MenuGame");
    MenuGame* menu = menuObject->AddComponent<MenuGame>();
    menu->animJump = GameObject::Create("AnimJump");
    // Hidden first, so that finding it active at the end can be put down to the zone.
    menu->animJump->SetActive(false);
    game->menuGame = menu;
    Character* c = Runner();
    // Carries no EventAnim component: the "TutoJump" tag on a trigger is enough.
    GameObject* zone = Box("Tuto", glm::vec3(0.0f, 2.2f, c->transform()->position().z + 2.0f),
                           glm::vec3(10.0f, 2.0f, 1.0f), "TutoJump");
    zone->GetComponent<BoxCollider>()->SetIsTrigger(true);
    Frames(10);
    EXPECT_TRUE(menu->animJump->activeSelf());
}

TEST_F(ContactsTest, WallRunTableAroundTheRoof) {
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f, 50.0f, 0.0f));
    c->rb->SetUseGravity(false);
    GameObject* roofObject = GameObject::Create("Roof");
    roofObject->transform()->SetPosition(glm::vec3(10.0f, 0.0f, 0.0f));
    Roof* roof = roofObject->AddComponent<Roof>();
    roof->groundMaxX = 3.0f;
    struct Case {
        float x;
        bool right;
        bool left;
    };
    // The side is judged by the distance from the roof's centre at x 10, not by world x: 13.5 is
    // 3.5 to the right and beyond 3, 6.5 is 3.5 to the left, 12 is within. The limit itself does
    // not count as beyond, so 7.0 gives neither flag while 13.01 gives the right one.
    for (const Case& k : {Case{13.5f, true, false}, Case{6.5f, false, true}, Case{12.0f, false, false},
                          Case{13.01f, true, false}, Case{7.0f, false, false}}) {
        c->transform()->SetPosition(glm::vec3(k.x, 50.0f, 0.0f));
        // Called directly with no frame between cases, so a check has to clear the flags of the
        // case before it by itself.
        roof->CheckGround();
        EXPECT_EQ(c->animator->GetBool("WallRight"), k.right) << "x " << k.x;
        EXPECT_EQ(c->animator->GetBool("WallLeft"), k.left) << "x " << k.x;
    }
}

TEST_F(ContactsTest, WallRunEndsHalfASecondAfterTheLastFinding) {
    Character* c = Spawn("Characters/Ninja", glm::vec3(0.0f, 50.0f, 0.0f));
    c->WallRun(false);
    Seconds(0.3f);
    c->WallRun(true);
    EXPECT_TRUE(c->animator->GetBool("WallRight"));
    EXPECT_FALSE(c->animator->GetBool("WallLeft"));
    // Now 0.7 s after the first call, whose end was due at 0.5 s, but 0.4 s after the second.
    Seconds(0.4f);
    EXPECT_TRUE(c->animator->GetBool("WallRight")) << "the first end was cancelled";
    // Brings the time since the second call to 0.54 s, just past its own end.
    Seconds(0.14f);
    EXPECT_FALSE(c->animator->GetBool("WallRight"));
    EXPECT_FALSE(c->animator->GetBool("WallLeft"));
}

TEST_F(ContactsTest, CharacterBeyondTheRoofSideRunsOnTheWall) {
    // The box is solid out to x 10 while groundMaxX is 3, so at x 5 the character still has ground
    // below and yet counts as beyond the side.
    GameObject* roofObject = Box("Roof", glm::vec3(0.0f, -1.0f, 100.0f), glm::vec3(20.0f, 2.0f, 300.0f));
    Roof* roof = roofObject->AddComponent<Roof>();
    roof->groundMaxX = 3.0f;
    Character* c = Spawn("Characters/Ninja", glm::vec3(5.0f, 0.0f, 0.0f));
    SetState(Game::States::Playing);
    Frames(5);
    EXPECT_TRUE(c->animator->GetBool("WallRight"));
    c->transform()->SetPosition(glm::vec3(0.0f, 0.0f, c->transform()->position().z));
    // Longer than the 0.125 s between two roof checks but shorter than the 0.5 s after which a
    // wall run ends by itself, so the check must have ended it.
    Seconds(0.2f);
    EXPECT_FALSE(c->animator->GetBool("WallRight")) << "a check within the band ends it at once";
}

TEST_F(ContactsTest, KillTurnsTheCharacterIntoARagdoll) {
    Character* c = Runner();
    Collider* main = c->GetComponent<Collider>();
    std::vector<CapsuleCollider*> capsules = c->GetComponentsInChildren<CapsuleCollider>();
    ASSERT_GT(capsules.size(), 3u);
    // While alive, the main capsule is the one enabled capsule and the root body the one that
    // physics moves; the bones follow the animation.
    for (CapsuleCollider* capsule : capsules) EXPECT_EQ(capsule->enabled(), capsule == main);
    for (Rigidbody* body : c->GetComponentsInChildren<Rigidbody>())
        EXPECT_EQ(body->isKinematic(), body != c->rb.get());

    c->Kill();
    // With the animator off, the bone bodies released below are free to fall without being posed
    // again.
    EXPECT_FALSE(c->animator->enabled());
    EXPECT_FALSE(c->GetComponent<SphereCollider>()->enabled());
    EXPECT_TRUE(main->enabled());
    for (CapsuleCollider* capsule : capsules) EXPECT_TRUE(capsule->enabled());
    for (Rigidbody* body : c->GetComponentsInChildren<Rigidbody>()) EXPECT_FALSE(body->isKinematic());
    EXPECT_TRUE(c->animator->GetBool("Run")) << "until the end of the frame";
    Frame();
    EXPECT_FALSE(c->animator->GetBool("Run"));
    EXPECT_EQ(c->playerState, PlayerState::Run);
}

TEST_F(ContactsTest, DirectKillEndsTheRunAndTheHits) {
    Character* c = Runner();
    c->SetHps(3.0f);
    int kills = 0;
    int hurts = 0;
    c->onKilled.Add([&] { ++kills; });
    c->onDamageTaken.Add([&](float) { ++hurts; });
    c->Kill();
    EXPECT_EQ(kills, 1);
    EXPECT_FLOAT_EQ(c->hps(), 0.0f);
    EXPECT_FALSE(c->isAlive());
    c->Kill();
    EXPECT_EQ(kills, 1) << "a character dies once";
    Frames(10);
    // Checks two things at once: the earlier Kill emptied the health without raising
    // onDamageTaken, and damage after death does not raise it either.
    c->TakeDamage(1.0f);
    EXPECT_EQ(hurts, 0);
    EXPECT_FALSE(c->animator->GetBool("Run"));
    // Removes the speed left over from the run, so that horizontal movement afterwards could come
    // only from the character still driving itself. The y part is masked out below because a
    // ragdoll may be falling.
    c->rb->SetVelocity(glm::vec3(0.0f));
    Frames(10);
    EXPECT_LT(glm::length(c->rb->velocity() * glm::vec3(1.0f, 0.0f, 1.0f)), 0.5f) << "it no longer runs";
}

TEST_F(ContactsTest, RoofColliderSwitchesItsCollidersOffAtItsFirstFrame) {
    GameObject* go = GameObject::Create("RoofCollider");
    auto* a = go->AddComponent<BoxCollider>();
    auto* b = go->AddComponent<BoxCollider>();
    auto* kept = go->AddComponent<BoxCollider>();
    auto* rc = go->AddComponent<RoofCollider>();
    // Assigned before the first frame runs, which is when the list is read. `kept` sits on the
    // same object but is not listed, so it has to stay on.
    rc->colliders = {Ref<Collider>(a), Ref<Collider>(b)};
    EXPECT_TRUE(a->enabled());
    Frame();
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled());
    EXPECT_TRUE(kept->enabled());
}

}  // namespace
