/*
 * Carries one ride from the mounting collision to Die, which every ending goes through: obstacle,
 * kill or dismount button. Ride parents the character and the camera target to the horse, switches
 * off the character's physics and swaps the action buttons for the dismount button; Die undoes
 * this step by step. In between, Update steers, FixedUpdate gallops and LateUpdate turns the
 * rider, all gated by the riding flag. The dead flag is set once and not cleared here, which keeps
 * a used horse from being mounted again.
 */
#include "game/mounts/Horse.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scratch.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Ease.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Selectable.h"
#include "game/camera/Cam.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/mounts/GroundDetector.h"
#include "game/player/Player.h"
#include "game/sound/Sounds.h"
#include "menus/screens/MenuGame.h"

using namespace engine;

namespace {
const TypeRegistration<Horse, ADamageable> kType{"Horse"};

constexpr float kTransition = 0.25f;
constexpr float kFirstHoofBeat = 0.25f;
constexpr float kHoofBeatPeriod = 0.4f;
constexpr float kRiderJumpDelay = 0.1f;
constexpr float kRiderJumpForce = 17.0f;

// The character's own colliders (not its ragdoll's): off while it sits on the horse.
ScratchLists<Collider*> g_colliders(2, 16);  // kept between rides, ready for the first

void SetOwnCollidersEnabled(Character* character, bool enabled) {
    auto colliders = g_colliders.Take();
    character->gameObject()->GetComponents(*colliders);
    for (Collider* c : *colliders) c->SetEnabled(enabled);
}

MenuGame* InGameScreen(Game* game) {
    return game ? game->menuGame.get() : nullptr;
}
}  // namespace

void Horse::Fields(FieldVisitor& f) {
    ADamageable::Fields(f);
    f("_characterPos", _characterPos);
    f("_camPos", _camPos);
    f("_runSpeed", _runSpeed);
    f("_jumpForce", _jumpForce);
}

void Horse::Awake() {
    ADamageable::Awake();
    _rb = GetComponent<Rigidbody>();
    _anim = GetComponentInChildren<Animator>();
    // A ride gives the in-game screen's horse button a listener: room for it before play.
    if (MenuGame* menu = InGameScreen(GAME.get()); menu && menu->bHorse) menu->bHorse->onClick.Reserve(1);
    _groundDetector = GetComponent<GroundDetector>();
    // Without a detector the horse can still be ridden, but Jump refuses and the hoof beats stay
    // silent.
    if (!_groundDetector) return;
    // The horse's own colliders, children included, would otherwise count as ground and keep it
    // grounded in the air.
    _groundDetector->SetCollidersToIgnore(GetComponentsInChildren<Collider>());
    _groundDetector->AddOnGrounded([this] { OnGrounded(); });
}

void Horse::Start() {
    if (_anim) _anim->Play("Idle_A");
}

void Horse::OnCollisionEnter(const Collision& collision) {
    if (_isDead) return;
    // Die does nothing without a rider, so an unmounted horse touching an obstacle stays usable.
    if (collision.gameObject->CompareTag("Obstacle")) Die(true);
    if (collision.gameObject->CompareTag("Player") && !_isRiding) {
        Character* character = collision.gameObject->GetComponent<Character>();
        if (!character) return;
        PlaySound("Horse", 1.0f, 1.0f);
        InvokeCallback(kFirstHoofBeat, [this] { SoundRide(); });
        // Set before Ride, so another contact with the character cannot start a second ride.
        _isRiding = true;
        Ride(character);
    }
}

void Horse::Ride(Character* character) {
    _character = character;
    character->SetEnabled(false);
    character->FreezeJump = true;

    Transform* body = character->transform();
    body->SetParent(_characterPos.get(), true);
    // A kinematic body is not moved by gravity or forces, so the rider stays with its new parent.
    character->rb->SetIsKinematic(true);
    SetOwnCollidersEnabled(character, false);
    Tweens::LocalMove(body, _characterPos->localPosition(), 0.2f).SetEase(Ease::OutQuad);

    // This listener is not removed when the ride ends; the riding test in Jump makes later calls
    // harmless to the horse.
    character->OnTryJump.Add(this, [this] { Jump(); });

    if (_anim) _anim->CrossFade("Run", kTransition);
    character->animator->SetBool("Run", false);
    character->animator->SetBool("Ride", true);

    if (CAM && CAM->camTarget) {
        CAM->camTarget->SetParent(_camPos.get(), true);
        Tweens::LocalMove(CAM->camTarget.get(), Vector3::zero, 0.25f).SetEase(Ease::OutQuad);
    }

    gameObject()->SetLayer(character->gameObject()->layer());

    if (MenuGame* menu = InGameScreen(GAME.get())) {
        for (const Ref<Button>& button : menu->actionButtons)
            if (button) button->gameObject()->SetActive(false);
        if (menu->bHorse) {
            menu->bHorse->onClick.Add(this, [this] { ExitHorse(); });
            menu->bHorse->gameObject()->SetActive(true);
        }
    }
}

void Horse::SoundRide() {
    if (_groundDetector && _groundDetector->Grounded() && _isRiding)
        PlaySound("HorseSteps", 1.0f, Random::Range(1.1f, 1.3f));
    // Reschedules itself whether or not a beat sounded, so the steps resume after a landing. The
    // first beats fall at 0.25, 0.65 and 1.05 s after mounting.
    InvokeCallback(kHoofBeatPeriod, [this] { SoundRide(); });
}

void Horse::Update() {
    ADamageable::Update();
    if (!_isRiding) return;
    const float dt = Time::deltaTime();
    if (PLAYER && PLAYER->IsPanUp()) {
        // Closes a share of the remaining angle each frame: at 50 degrees and a 0.02 s frame the
        // share is 0.1, giving 45, then 40.5. The share is capped at 1, so a long frame lands on
        // zero instead of swinging past it.
        _angle += (0.0f - _angle) * std::min(1.0f, std::max(0.0f, dt * ANGLE_RESET_SPEED));
    } else if (PLAYER) {
        // A pan delta of 10 in a 0.02 s frame adds 3 degrees; the clamp then holds the yaw within
        // 50 degrees either side.
        _angle += PLAYER->PanDeltaX() * dt * ANGLE_SENSITIVITY;
        _angle = std::clamp(_angle, -MAX_ANGLE, MAX_ANGLE);
    }
    const glm::vec3 euler = transform()->localEulerAngles();
    transform()->SetLocalEulerAngles(glm::vec3(euler.x, _angle, euler.z));
}

void Horse::FixedUpdate() {
    if (!_isRiding) return;
    const glm::vec3 forward = transform()->forward();
    // The vertical speed is kept as it is, or gravity and the jump impulse would be wiped out at
    // each step.
    _rb->SetVelocity(glm::vec3(forward.x * _runSpeed, _rb->velocity().y, forward.z * _runSpeed));
}

void Horse::LateUpdate() {
    if (!_isRiding || !_character) return;
    // Done after Update, so the rider takes the yaw set in the same frame.
    _character->transform()->SetRotation(_characterPos->rotation());
}

void Horse::Jump() {
    if (!_isRiding || !_groundDetector || !_groundDetector->Grounded()) return;
    // The small margin makes a wait of exactly the interval too short: after a jump at 10.0 s, the
    // next needs a time just past 10.5 s.
    if (Time::time() - _jumpTime <= JUMP_INTERVAL + static_cast<float>(kTimeEpsilon)) return;
    _jumpTime = Time::time();
    _rb->AddForce(Vector3::up * _jumpForce, ForceMode::Impulse);
    if (_anim) _anim->CrossFade("Jump", kTransition);
    InvokeCallback(JUMP_INTERVAL, [this] {
        // A horse that has landed within the half second skips this, so the run started by
        // OnGrounded is not replaced by the flying pose.
        if (!_isDead && !_groundDetector->Grounded() && _anim) _anim->CrossFade("Fly", kTransition);
    });
}

void Horse::OnGrounded() {
    if (_isRiding && _anim) _anim->CrossFade("Run", kTransition);
}

void Horse::ExitHorse() {
    Die(false);
}

// With no rider, Die returns at once and the base class's Kill is the whole effect.
void Horse::Kill() {
    ADamageable::Kill();
    Die(true);
}

void Horse::Die(bool anim) {
    // The flags change before anything else is undone, so a second ending in the same ride stops
    // here.
    if (!_isRiding || _isDead) return;
    _isDead = true;
    _isRiding = false;

    if (Character* character = _character.get()) {
        character->SetEnabled(true);
        character->FreezeJump = false;
        character->animator->SetBool("Ride", false);

        // Back under the player, where the live character belongs: under the map it would go with the
        // map, and the camera target with it.
        Transform* body = character->transform();
        body->SetParent(PLAYER ? PLAYER->transform() : nullptr, true);
        body->SetRotation(transform()->rotation());
        // The body must be dynamic again before the delayed jump, since a kinematic one ignores
        // forces.
        character->rb->SetIsKinematic(false);
        SetOwnCollidersEnabled(character, true);

        Ref<Character> rider = character;
        InvokeCallback(kRiderJumpDelay, [rider] {
            if (rider) rider->Jump(kRiderJumpForce, /*sound=*/true, /*forceJump=*/false);
        });

        if (CAM && CAM->camTarget) {
            CAM->camTarget->SetParent(body, true);
            Tweens::LocalMove(CAM->camTarget.get(), Vector3::zero, 0.25f).SetEase(Ease::OutQuad);
        }
    }

    ShowActionButtons();
    if (anim && _anim) _anim->CrossFade("Death", kTransition);
}

void Horse::ShowActionButtons() {
    MenuGame* menu = InGameScreen(GAME.get());
    if (!menu) return;
    menu->ShowActionButtons();
    if (menu->bHorse) {
        // Drops every listener on the button, not just this horse's, so the next ride starts with
        // an empty list.
        menu->bHorse->onClick.RemoveAll();
        menu->bHorse->gameObject()->SetActive(false);
    }
}

// A horse destroyed in mid-ride does not pass through Die, so the buttons are restored here too.
void Horse::OnDestroy() {
    KVBehaviour::OnDestroy();
    ShowActionButtons();
}

void Horse::PlaySound(const char* name, float volume, float pitch) {
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect(name, volume, pitch);
}
