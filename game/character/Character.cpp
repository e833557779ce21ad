/*
 * Drives a runner from the physics step: FixedUpdate sets the forward velocity, then probes the
 * ground, and the probe results decide grounding, the late-jump window and slope following. Slides
 * and trigger zones change runSpeed for a while and count on a delayed NormalSpeed to bring it
 * back to speedBase, which Awake must have captured first. Obstacle hits go through the inherited
 * TakeDamage, which ends in Kill and the ragdoll once no hit points are left.
 */
#include "game/character/Character.h"

#include <array>

#include "game/abilities/AbilityHolder.h"

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Scratch.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/EventAnim.h"
#include "game/character/Roof.h"
#include "game/flow/Game.h"
#include "game/sound/Sounds.h"
#include "menus/screens/MenuGame.h"

using namespace engine;

namespace {
// A dying character's ragdoll parts, in lists kept between deaths and ready for the first; a death inside
// these calls (none is made) would take its own.
ScratchLists<Rigidbody*> g_bodyLists(2, 64);
ScratchLists<CapsuleCollider*> g_capsuleLists(2, 64);

// WallRun schedules and cancels EndWallRun by its string, so the name here and the ones there must
// change together.
const TypeRegistration<Character, ADamageable> kType{
    "Character", {{"NormalSpeed", &Character::NormalSpeed}, {"EndWallRun", &Character::EndWallRun}}};

constexpr float kRoofCheckRate = 0.125f;
constexpr float kJumpingTime = 0.5f;
constexpr float kWallRunTime = 0.5f;

float RandomPitch() {
    return Random::Range(0.8f, 1.2f);
}
}  // namespace

void Character::Fields(FieldVisitor& f) {
    ADamageable::Fields(f);
    f("_primaryAbility", _primaryAbility);
    f("_secondaryAbility", _secondaryAbility);
    f("ragdollRoot", ragdollRoot);
    f("nickname", nickname);
    f("id", id);
    f("runSpeed", runSpeed);
    f("pitch", pitch);
    f("isMan", isMan);
    f("backPivot", backPivot);
    f("handPivot", handPivot);
    f("_maxJumpDelayNotGrounded", _maxJumpDelayNotGrounded);
}

// Listeners, cached components and run state are dropped here; Awake has to run again to find the
// animator and body and to take speedBase from runSpeed. With playerState back at None,
// FixedUpdate only probes the ground until Start sets Idle.
bool Character::ResetForReuse() {
    if (!ADamageable::ResetForReuse()) return false;
    playerState = PlayerState::None;
    WeaponAbility.Reset();
    animator.Reset();
    rb.Reset();
    speedBase = _allowJumpTime = 0.0f;
    _isGrounded = _isJumping = _isSliding = _isDead = false;
    Freeze = FreezeJump = IsFireball = false;
    OnTryJump.RemoveAll();
    OnTryJump.Reserve(2);  // also for a copy readied and never woken
    _roof.Reset();
    _allowJump = false;
    return true;
}

void Character::Awake() {
    ADamageable::Awake();
    OnTryJump.Reserve(2);  // a mount listens during a ride
    animator = GetComponent<Animator>();
    rb = GetComponent<Rigidbody>();
    speedBase = runSpeed;
}

void Character::Start() {
    playerState = PlayerState::Idle;
}

void Character::FixedUpdate() {
    if (playerState == PlayerState::Idle) {
        if (!Freeze && GAME->state() == Game::States::Playing) {
            playerState = PlayerState::Run;
            RunMovement();
        }
    } else if (playerState == PlayerState::Run) {
        RunMovement();
        rb->SetAngularVelocity(Vector3::zero);
    }
    // Probing comes after the move because CheckSlope bends the velocity that RunMovement has just
    // set; in the other order RunMovement would overwrite the x and z of the result.
    ProbeGround();
}

void Character::ProbeGround() {
    const glm::vec3 position = transform()->position();
    std::array<PhysicsCast, 2> casts;
    // The sphere starts 1 above the position and its centre travels 2 down, so with the radius of
    // 0.5 it reaches 1.5 below the feet. The thin ray starts at 0.1 and reaches only 0.9 below.
    casts[0].origin = position + Vector3::up;
    casts[0].direction = Vector3::down;
    casts[0].radius = 0.5f;
    casts[0].maxDistance = 2.0f;
    casts[1].origin = position + Vector3::up * 0.1f;
    casts[1].direction = Vector3::down;
    casts[1].maxDistance = 1.0f;
    std::array<RaycastHit, 2> hits;
    // Bit 0 of the mask belongs to the sphere and bit 1 to the ray: 3 means both hit, 1 only the
    // sphere. CheckGroundBelow must go first, since CheckSlope reads the _isGrounded it sets.
    const uint32_t found = Physics::CastBatch(casts, hits);
    CheckGroundBelow((found & 1u) != 0, hits[0]);
    CheckSlope((found & 2u) != 0, hits[1]);
}

void Character::RunMovement() {
    if (!isAlive()) return;
    float s = runSpeed;
    float yaw = transform()->localEulerAngles().y;
    // Brings the angle into -180 to 180 so that one test serves left and right: 350 becomes -10
    // and adds nothing, while 315 becomes -45 and raises a speed of 25 to 27.
    if (yaw > 180.0f) yaw -= 360.0f;
    if (yaw > 30.0f || yaw < -30.0f) s += 2.0f;
    const glm::vec3 forward = transform()->forward();
    // The vertical velocity is passed through, so gravity and jumps keep working while x and z are
    // replaced.
    rb->SetVelocity(glm::vec3(forward.x * s, rb->velocity().y, forward.z * s));
}

void Character::CheckGroundBelow(bool found, const RaycastHit& hit) {
    _isGrounded = found;
    if (_isGrounded) {
        Roof* hitRoof = hit.collider->GetComponent<Roof>();
        if (hitRoof) {
            // Only a change of roof reschedules the check. The old roof's repeating call is
            // cancelled first, so that one roof at a time is checking; in the air the last roof is
            // kept and goes on checking.
            if (hitRoof != _roof.get()) {
                if (_roof) _roof->CancelInvoke("CheckGround");
                _roof = hitRoof;
                hitRoof->InvokeRepeating("CheckGround", 0.0f, kRoofCheckRate);
            }
        } else if (_roof) {
            _roof->CancelInvoke("CheckGround");
            _roof = nullptr;
        }
        _allowJump = false;
    } else if (!_allowJump) {
        _allowJump = true;
        _allowJumpTime = Time::time();
    }
}

void Character::CheckSlope(bool found, const RaycastHit& hit) {
    if (!found) return;
    // Projection would flatten a jump: on level ground a velocity of (0, 12, 25) becomes (0, 0,
    // 25). The sphere can still find ground just after take-off, so _isJumping has to hold this
    // off.
    if (!_isGrounded || _isJumping) return;
    rb->SetVelocity(Vector3::ProjectOnPlane(rb->velocity(), hit.normal));
}

void Character::Jump(float jumpForce, bool sound, bool forceJump) {
    // Hidden by a dash: the character is not there to jump, and could not run its own delays.
    if (!gameObject()->activeInHierarchy()) return;
    OnTryJump.Invoke();
    // With a delay of 0.3 and the ground lost at 10.0, a jump at 10.2 still passes and one at 10.4
    // needs forceJump.
    if (!_isGrounded && Time::time() - _allowJumpTime > _maxJumpDelayNotGrounded && !forceJump) return;
    if (FreezeJump) return;
    _isJumping = true;
    if (sound) animator->SetTrigger("Jump");
    // Clearing the vertical speed first makes the jump equally strong whether rising or falling:
    // at -6 with a force of 12 the character leaves at 12, not 6.
    glm::vec3 velocity = rb->velocity();
    velocity.y = 0.0f;
    rb->SetVelocity(velocity);
    rb->AddForce(Vector3::up * jumpForce, ForceMode::VelocityChange);
    InvokeCallback(kJumpingTime, [this] { _isJumping = false; });
    if (sound) {
        std::string name = isMan ? "JumpMan" + std::to_string(Random::Range(1, 6))
                                 : "JumpWoman" + std::to_string(Random::Range(1, 3));
        PlaySound(name, 1.0f, pitch);
    }
}

void Character::NormalSpeed() {
    _isSliding = false;
    runSpeed = speedBase;
    animator->speed = 1.0f;
}

// Idle zeroes runSpeed and Run does not restore it; NormalSpeed, a slide or a trigger zone does.
// Asking for None changes nothing.
void Character::ChangePlayerState(PlayerState newState) {
    switch (newState) {
        case PlayerState::Run:
            playerState = PlayerState::Run;
            break;
        case PlayerState::Idle:
            runSpeed = 0.0f;
            playerState = PlayerState::Idle;
            break;
        case PlayerState::None:
            break;
    }
}

void Character::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject->CompareTag("Obstacle")) return;
    // Tested before the hit, so a body that is already dead does not repeat the sounds on later
    // contacts.
    if (!isAlive()) return;
    TakeDamage(1.0f);
    PlaySound("BloodyPunch", 1.0f, RandomPitch());
    PlaySound((isMan ? "DeathMan" : "DeathWoman") + std::to_string(Random::Range(1, 8)), 1.0f, pitch);
}

void Character::OnTriggerEnter(Collider* other) {
    if (other->CompareTag("EventAnim")) {
        EventAnim* eventAnim = other->GetComponent<EventAnim>();
        const std::string& animName = eventAnim->animName;
        if (animName == "Slide") {
            PlaySound("Slide" + std::to_string(Random::Range(1, 3)), 0.3f, RandomPitch());
            // Makes Slide refuse further requests until NormalSpeed clears the flag.
            _isSliding = true;
        } else if (animName == "Roll") {
            PlaySound("Woosh2", 0.3f, RandomPitch());
        } else if (animName == "Win") {
            PlaySound(isMan ? "NinjaManWin" : "NinjaWomanWin", 1.0f, pitch);
        }
        animator->SetTrigger(animName);
        // Computed from speedBase and not from the current runSpeed, so overlapping zones do not
        // multiply: a base of 25 and a multiplier of 1.2 give 30.
        runSpeed = speedBase * eventAnim->speedMultiplier;
        InvokeCallback(eventAnim->delay, [this] { NormalSpeed(); });
    }
    if (other->CompareTag("TutoJump")) ShowJumpHint();
}

void Character::Slide() {
    if (_isSliding) return;
    PlaySound("Slide" + std::to_string(Random::Range(1, 3)), 0.3f, RandomPitch());
    animator->SetTrigger("Slide");
    _isSliding = true;
    runSpeed = speedBase * 1.25f;
    InvokeCallback(0.5f, [this] { NormalSpeed(); });
}

void Character::WallRun(bool isRight) {
    // A repeated call pushes the end back: calls at 0 and 0.3 seconds end the wall run at 0.8,
    // where the first call's pending end would have cut it at 0.5.
    CancelInvoke("EndWallRun");
    animator->SetBool("WallRight", isRight);
    animator->SetBool("WallLeft", !isRight);
    Invoke("EndWallRun", kWallRunTime);
}

void Character::EndWallRun() {
    animator->SetBool("WallRight", false);
    animator->SetBool("WallLeft", false);
}

void Character::Kill() {
    // The flag is set before the base kill fires onKilled, so a listener that calls Kill again
    // returns here.
    if (_isDead) return;
    _isDead = true;
    ADamageable::Kill();
    // A direct kill (water, an explosion, a fireball's death) must end the run and the hits too.
    SetHps(0.0f);
    // The animator goes off before the bodies turn dynamic, so that physics alone poses the limbs.
    animator->SetEnabled(false);
    auto bodies = g_bodyLists.Take();
    gameObject()->GetComponentsInChildren(*bodies);
    for (Rigidbody* body : *bodies) body->SetIsKinematic(false);
    if (auto* sphere = GetComponent<SphereCollider>()) sphere->SetEnabled(false);
    Collider* mainCollider = GetComponent<Collider>();
    auto capsules = g_capsuleLists.Take();
    gameObject()->GetComponentsInChildren(*capsules);
    for (CapsuleCollider* capsule : *capsules) {
        // The collider found on the character itself is left as it is; the other capsules are the
        // ragdoll's and start to collide now.
        if (capsule != mainCollider) capsule->SetEnabled(true);
    }
}

void Character::LateUpdate() {
    // Derived again each frame from the state and hit points, so code that changes either need not
    // touch the animator.
    animator->SetBool("Run", playerState == PlayerState::Run && isAlive());
}

void Character::ShowJumpHint() {
    GAME->menuGame->TutoJump();
}

void Character::PlaySound(const std::string& name, float volume, float soundPitch) {
    if (SoundManager* sounds = Sounds()) sounds->PlayEffect(name, volume, soundPitch);
}
