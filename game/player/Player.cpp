/*
 * Runs the player's side of a level. Pan gestures arrive through the Movable overrides and turn
 * the live character or, when short and still, make it jump. Each character is created in
 * SpawnCharacter, which hands it the remembered weapon, refreshes the ability display and
 * subscribes to its death, and that death loses the game. Respawning destroys the old character
 * first and then spawns at once or after a camera move. Between the two there may be no character,
 * so the input and weapon code checks for one.
 */
#include "game/player/Player.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Application.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "game/abilities/AbilityHolder.h"
#include "game/camera/Cam.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/progress/DataManager.h"
#include "game/weapons/HandWeapon.h"
#include "game/weapons/WeaponManager.h"
#include "menus/screens/AbilityHud.h"
#include "menus/screens/MenuGame.h"

using namespace engine;

namespace {
const TypeRegistration<Player, Movable> kType{"Player"};
// Ties this class to the shared PLAYER slot, through which other classes such as Achievement reach
// the player.
const KVBehaviour::SceneSlot<Player> kSlot{KVBehaviour::PLAYER};

constexpr float kTapJumpForce = 17.0f;
constexpr float kMaxYawRight = 50.0f;
// The left limit is 360 - 50, because yaws left of straight ahead are handled as angles above 180.
constexpr float kMinYawLeft = 310.0f;

// False also when there is no game object, so gestures neither steer nor jump in a scene without
// one.
bool IsPlaying() {
    return KVBehaviour::GAME && KVBehaviour::GAME->state() == Game::States::Playing;
}
}  // namespace

void Player::Fields(FieldVisitor& f) {
    Movable::Fields(f);
    f("fxSmoke", fxSmoke);
    f("CurrentCharacterPrefab", CurrentCharacterPrefab);
    f("CurrentCharacterClonePrefab", CurrentCharacterClonePrefab);
}

void Player::Awake() {
    Movable::Awake();
    // The weapon is only remembered here; a character gets it when it spawns or is equipped.
    if (DATAMANAGER) CurrentWeaponName = DATAMANAGER->PlayerWeapon().weaponName;
}

void Player::Start() {
    if (!GAME) return;
    GAME->onStateChange.Add(this, [this](Game::States state) {
        // A revive still waiting to spawn its character is cancelled by going home.
        if (state == Game::States::Home) StopAllRoutines();
    });
}

// Steering

void Player::GesturePanDelta(float x, float /*y*/, PanGestureRecognizer* /*pan*/) {
    if (!IsPlaying() || !character) return;
    // The turn back started by WatchForward may still be running; left alive, it would keep
    // writing the rotation against the finger.
    _tweenRotation.Kill();
    // The share of the delta applied this frame, held within 0 to 1 so that a long frame cannot
    // overshoot the pan. At 1/60 s it is 11 / 60, about 0.18, so a delta of 12 on a screen 1248
    // pixels wide turns the yaw by about 2.2 degrees.
    const float f = std::min(1.0f, std::max(0.0f, Time::deltaTime() * SENSITIVITY_AB));
    const float change = f * x * (static_cast<float>(Screen::width()) / REFERENCE_WIDTH);

    Transform* t = character->transform();
    glm::vec3 euler = t->localEulerAngles();
    euler.y += change;
    t->SetLocalEulerAngles(euler);

    // Within 50 degrees of straight ahead on either side.
    euler = t->localEulerAngles();
    // Negative yaws are brought to the 0 to 360 form before the side is chosen: -20 becomes 340
    // and stays, 300 is raised to 310, and 60 is lowered to 50.
    float yaw = euler.y < 0.0f ? euler.y + 360.0f : euler.y;
    yaw = yaw > 180.0f ? std::max(yaw, kMinYawLeft) : std::min(yaw, kMaxYawRight);
    t->SetLocalEulerAngles(glm::vec3(euler.x, yaw, euler.z));

    _panDeltaX = x;
}

void Player::WatchForward() {
    if (!character) return;
    // The tween is kept so that the next steering pan can kill it.
    _tweenRotation =
        Tweens::Rotate(character->transform(), transform()->localEulerAngles(), 0.5f).SetEase(Ease::OutCirc);
}

// Tap jump

glm::vec2 Player::NormalisedFocus(const PanGestureRecognizer* pan) {
    // Each axis is divided by its own screen size, so TAP_MOVEMENT means the same share of the
    // screen at any resolution.
    return {pan->focusX() / static_cast<float>(Screen::width()),
            pan->focusY() / static_cast<float>(Screen::height())};
}

// Records when the press began. The overload below records where, and GesturePanUp needs both to
// recognise a tap.
void Player::GesturePanDown() {
    if (IsPlaying()) _jumpTime = Time::time();
}

void Player::GesturePanDown(PanGestureRecognizer* pan) {
    _isPanUp = false;
    _lastFocus = NormalisedFocus(pan);
}

void Player::GesturePanUp(PanGestureRecognizer* pan) {
    if (IsPlaying()) {
        const float now = Time::time();
        // For a press at 10.0 s released at 10.2 s, with the last jump at 9.6 s, the press lasted
        // 0.2 s and the jump is 0.6 s old, so both time tests pass.
        const bool quick = now - _jumpTime < TAP_DURATION;
        const bool rested = now - _lastJumpTime > TAP_INTERVAL;
        const bool still = glm::distance(_lastFocus, NormalisedFocus(pan)) < TAP_MOVEMENT;
        if (quick && rested && still && character) {
            _lastJumpTime = now;
            character->Jump(kTapJumpForce, /*sound=*/true, /*forceJump=*/false);
        }
    }
    // Set outside the playing test, so a pan that ends after play has stopped still counts as
    // ended.
    _isPanUp = true;
}

// Spawning

void Player::SpawnCharacter(Character* pfCharacter, Transform* spawnPoint, bool freeze) {
    const glm::vec3 position = spawnPoint->position();
    // The copy becomes a child of the player, and `character` is set before the steps below, which
    // all work on it.
    character = Instantiate(pfCharacter, position, spawnPoint->rotation(), transform());
    character->Freeze = freeze;

    // Every spawn carries the equipped weapon, not only the first equip.
    if (CurrentWeaponName != WeaponName::None) GiveWeapon(CurrentWeaponName);

    if (fxSmoke) {
        // For a spawn point at (0, 0, 10) the smoke plays at (0, 2.5, 9).
        fxSmoke->transform()->SetPosition(position + Vector3::up * 2.5f - Vector3::forward);
        fxSmoke->Play();
    }

    // Comes after the weapon is given, so the display is refreshed with the new character's weapon
    // ability already in place.
    RefreshAbilityHud();

    if (freeze) {
        // Invincibility outlasts the 1.5 s freeze by half a second, which leaves the player a
        // moment to react once the character can move.
        character->SetInvincible(2.0f, false);
        character->playerState = PlayerState::Idle;
        Ref<Player> self(this);
        character->InvokeCallback(1.5f, [self] {
            if (self && self->character) self->character->Freeze = false;
        });
    }

    // The subscription belongs to this one character, so every spawn has to make it again.
    character->onKilled.Add(this, [this] { OnCharacterKilled(); });
}

void Player::OnCharacterKilled() {
    if (CAM) {
        CAM->DieEffect();
        // The camera target is unparented so that it no longer depends on the dead character's
        // transform.
        if (CAM->camTarget) CAM->camTarget->SetParent(nullptr, true);
    }
    if (GAME) GAME->Lose();
}

void Player::RefreshAbilityHud() {
    if (GAME && GAME->menuGame && GAME->menuGame->abilityHud) GAME->menuGame->abilityHud->UpdateHUD();
}

// With `moveCam`, times count from this call: the character appears at 1 s, the camera target
// arrives at 1.5 s, the freeze ends at 2.5 s and invincibility at 3 s.
void Player::ReSpawnCharacter(Character* pfCharacter, Transform* spawnPoint, bool moveCam) {
    if (!pfCharacter || !spawnPoint) {
        Log::Error("Player: ReSpawnCharacter needs a character template and a spawn point");
        return;
    }
    if (character) Object::Destroy(character->gameObject());

    if (!moveCam) {
        SpawnCharacter(pfCharacter, spawnPoint, false);
        if (CAM) CAM->ResetVCams(character->transform());
        return;
    }

    // The delayed callbacks hold Refs and test them when they run, since the player, template or
    // spawn point may be gone by then.
    Ref<Player> self(this);
    if (CAM && CAM->camTarget) {
        Transform* target = CAM->camTarget.get();
        target->SetParent(nullptr, true);
        const glm::vec3 from = target->position();
        const glm::vec3 to = spawnPoint->position();
        // The target first moves straight up or down to the spawn height, then across: from (2, 0,
        // 40) to (0, 5, 30) it passes through (2, 5, 40).
        std::vector<glm::vec3> path{glm::vec3(from.x, to.y, from.z), to};
        Tweens::Path(target, std::move(path), 1.5f).SetEase(Ease::InOutSine).OnComplete([self] {
            // The path ends half a second after the delayed spawn, so the new character is
            // normally there for the cameras to follow.
            if (self && self->character && CAM) CAM->ResetVCams(self->character->transform());
        });
    }
    Ref<Character> pf(pfCharacter);
    Ref<Transform> point(spawnPoint);
    // Runs even without a camera, so the character still comes back after the same delay.
    InvokeCallback(1.0f, [self, pf, point] {
        if (self && pf && point) self->SpawnCharacter(pf.get(), point.get(), true);
    });
}

// Weapons

void Player::EquipWeapon(WeaponName weaponName) {
    // Remembered before anything else, so a weapon chosen while no character is alive is given at
    // the next spawn.
    CurrentWeaponName = weaponName;
    RemoveWeaponModels();
    if (weaponName == WeaponName::None) return;
    if (DATAMANAGER) DATAMANAGER->SetPlayerWeapon(WeaponData{weaponName});
    GiveWeapon(weaponName);
}

void Player::RemoveWeaponModels() {
    if (_backWeapon) Object::Destroy(_backWeapon.get());
    if (_handWeapon) Object::Destroy(_handWeapon.get());
    // Emptied at once, because GiveWeapon may return without making new models.
    _backWeapon.Reset();
    _handWeapon.Reset();
}

void Player::GiveWeapon(WeaponName weaponName) {
    if (!character) return;
    // The old models go before the lookup, so an unknown weapon leaves the character with none.
    RemoveWeaponModels();
    Weapon* weapon = WeaponManager::Instance() ? WeaponManager::Instance()->GetWeapon(weaponName) : nullptr;
    if (!weapon) {
        Log::Error("Player: the weapon list has no weapon {}", static_cast<int>(weaponName));
        return;
    }

    // The previous holder is removed first, so the character keeps a single weapon ability however
    // often it is equipped.
    if (character->WeaponAbility) {
        Object::Destroy(character->WeaponAbility.get());
        character->WeaponAbility.Reset();
    }
    auto* holder = character->gameObject()->AddComponent<AbilityHolder>();
    holder->ability = weapon->ability;
    character->WeaponAbility = holder;
    // The character's shape changes with its weapon (models, its ability's holder): its abilities ready
    // their copies for it at the next frame, once what it had is gone.
    InvokeCallback(0.0f, [dressed = Ref<Character>(character)] {
        // The character may have been destroyed or replaced during the wait.
        if (!dressed) return;
        for (AbilityHolder* h :
             {dressed->PrimaryAbility(), dressed->SecondaryAbility(), dressed->WeaponAbility.get()})
            if (h && h->ability) h->ability->Prepare(dressed.get());
    });

    auto* hand = dynamic_cast<HandWeapon*>(weapon);
    // Other kinds of weapon give only their ability and have no models to place.
    if (!hand) return;
    auto place = [&](Transform* pivot, bool onBack) {
        HandWeapon* copy = Instantiate(hand, pivot);
        // Each template carries its own offset for the back and for the hand; without one, the
        // copy stays as it was instantiated under the pivot.
        Transform* own = onBack ? copy->backPivot.get() : copy->handPivot.get();
        if (own) {
            copy->transform()->SetLocalPosition(own->localPosition());
            copy->transform()->SetLocalRotation(own->localRotation());
        }
        copy->gameObject()->SetName(hand->gameObject()->name());
        return copy->gameObject();
    };
    _backWeapon = place(character->backPivot.get(), true);
    _handWeapon = place(character->handPivot.get(), false);
    // The hand copy starts hidden, so at first the weapon shows only on the back.
    _handWeapon->SetActive(false);
    // Comes last, so the animator binds to the hierarchy with both models in it.
    if (character->animator) character->animator->Rebind();
}
