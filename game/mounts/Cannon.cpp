/*
 * Runs one shot from contact to landing, in steps chained by timers. The trigger contact takes
 * control away from the character and shrinks it into the barrel, and after the swallow time Shoot
 * wraps it in a fireball. From then on the flight ends in one of two ways: the timer reaches
 * EndFlight and hands control back, or the fireball reports an obstacle and OnFireballDie kills
 * the character. The body reference set at contact doubles as the flight switch: FixedUpdate
 * drives the body while it is set, and both endings clear it.
 */
#include "game/mounts/Cannon.h"

#include "engine/anim/Animator.h"
#include "engine/assets/CopyPlan.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/Fields.h"
#include "engine/core/Scratch.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Ease.h"
#include "engine/math/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "game/character/Character.h"
#include "game/flow/Game.h"
#include "game/mounts/CharacterFireball.h"
#include "game/sound/Sounds.h"

using namespace engine;

namespace {
const TypeRegistration<Cannon, KVBehaviour> kType{"Cannon"};

constexpr float kShotSoundDelay = 0.25f;

// The character's own colliders (not its ragdoll's): off while it flies inside the fireball.
ScratchLists<Collider*> g_colliders(2, 16);  // kept between shots, ready for the first

// GetComponents looks at the character's own object, so colliders on child objects keep their
// state.
void SetOwnCollidersEnabled(Character* character, bool enabled) {
    auto colliders = g_colliders.Take();
    character->gameObject()->GetComponents(*colliders);
    for (Collider* c : *colliders) c->SetEnabled(enabled);
}
}  // namespace

void Cannon::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_fireBall", _fireBall);
    f("_fireStop", _fireStop);
    f("_shootSpawn", _shootSpawn);
    f("_fxShoot", _fxShoot);
    f("_bulletSpeed", _bulletSpeed);
    f("_bulletDuration", _bulletDuration);
}

void Cannon::Awake() {
    KVBehaviour::Awake();
    _anim = GetComponent<Animator>();
}

void Cannon::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Player") || _shooting) return;
    Character* character = other->GetComponent<Character>();
    if (!character) return;
    // Nothing sets this back, so later contacts with this cannon are ignored.
    _shooting = true;
    character->SetEnabled(false);
    character->IsFireball = true;

    Transform* body = character->transform();
    Tweens::Scale(body, 0.0f, SWALLOW_TIME).SetEase(Ease::OutQuad);
    Tweens::Move(body, _shootSpawn->position(), SWALLOW_TIME).SetEase(Ease::OutQuad);

    _rbCharacter = character->rb;
    _rbCharacter->SetUseGravity(false);
    if (_anim) _anim->SetTrigger("Shoot");
    InvokeCallback(kShotSoundDelay, [this] { PlaySound("CannonShot2"); });
    if (_fxShoot) _fxShoot->Play();

    // The character may be destroyed during the swallow, so the callback holds a Ref and tests it
    // before shooting.
    Ref<Character> flier = character;
    InvokeCallback(SWALLOW_TIME, [this, flier] {
        if (flier) Shoot(flier.get());
    });
}

void Cannon::FixedUpdate() {
    if (!_rbCharacter) return;
    // Rewritten at every physics step, so a collision cannot slow the flight for longer than a
    // step. With the default 50 units per second and 3 seconds, a full flight covers about 150
    // units.
    _rbCharacter->SetVelocity(_rbCharacter->transform()->forward() * _bulletSpeed);
}

void Cannon::Shoot(Character* character) {
    GameObject* fireball =
        Instantiate(_fireBall.get(), _shootSpawn->position(), _shootSpawn->rotation(), Game::LevelParent());
    _fireBallInstance = fireball;
    PlaySound("Fire");

    CharacterFireball* fire = fireball->AddComponent<CharacterFireball>();
    fire->Init(character->transform());
    Ref<Character> flier = character;
    fire->OnDie.Add(this, [this, flier] {
        if (flier) OnFireballDie(flier.get());
    });
    SetOwnCollidersEnabled(character, false);

    // Both timers count from the shot: with the default 3 s duration the fire-stop appears at 1.5
    // s and the flight ends at 3 s. A fireball that hit an obstacle earlier has been destroyed by
    // then, and its empty reference turns the timers into no-ops.
    InvokeCallback(_bulletDuration - FIRE_STOP_LEAD, [this] {
        // As a child of the fireball, the effect travels, shrinks and is destroyed with it.
        if (_fireBallInstance && _fireStop) Instantiate(_fireStop.get(), _fireBallInstance->transform());
    });
    InvokeCallback(_bulletDuration, [this, flier] {
        if (_fireBallInstance && flier) EndFlight(flier.get());
    });
}

void Cannon::EndFlight(Character* character) {
    SetOwnCollidersEnabled(character, true);
    if (_rbCharacter) {
        _rbCharacter->SetUseGravity(true);
        _rbCharacter->SetVelocity(Vector3::zero);
    }
    // Cleared so that FixedUpdate stops overwriting the velocity; otherwise the character would
    // fly on.
    _rbCharacter = nullptr;
    character->SetEnabled(true);
    character->IsFireball = false;
    Tweens::Scale(character->transform(), 1.0f, SWALLOW_TIME).SetEase(Ease::OutQuad);
    ShrinkFireball();
}

void Cannon::OnFireballDie(Character* character) {
    character->rb->SetVelocity(Vector3::zero);
    character->rb->SetUseGravity(true);
    _rbCharacter = nullptr;
    character->IsFireball = false;
    Ref<Character> dying = character;
    // Death waits until the body is back at full size, 0.2 s after the hit.
    Tweens::Scale(character->transform(), 1.0f, SWALLOW_TIME).SetEase(Ease::OutQuad).OnComplete([dying] {
        if (dying) dying->Kill();
    });
    ShrinkFireball();
    if (SoundManager* sounds = Sounds()) sounds->StopEffect("Fire");
}

void Cannon::ShrinkFireball() {
    Ref<GameObject> fireball = _fireBallInstance;
    if (!fireball) return;
    Tweens::Scale(fireball->transform(), 0.0f, SWALLOW_TIME).SetEase(Ease::OutQuad).OnComplete([fireball] {
        if (fireball) Object::Destroy(fireball.get());
    });
}

void Cannon::PlaySound(const char* name) {
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect(name, 1.0f);
}

void Cannon::PlanCopies(CopyPlan& plan) const {
    // It fires once, and its fire-stop comes once during the flight.
    plan.Add(_fireBall.get(), 1);
    plan.Add(_fireStop.get(), 1);
}
