/*
 * Drives a samurai by ticking a state machine whose transitions depend on the detector's target,
 * the distance to it and the player's fireball form. Awake subscribes to the game's state changes,
 * and each change to Playing builds a new machine that starts in roaming. Until then Update has no
 * machine to tick. Being killed disables the component, and disabling it stops the navigation
 * agent.
 */
#include "game/enemies/AISamurai.h"

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "game/character/Character.h"
#include "game/core/Vector3Helper.h"
#include "game/detectors/ATargetDetector.h"
#include "game/enemies/Samurai.h"
#include "game/enemies/SamuraiStates.h"
#include "game/player/Player.h"

using namespace engine;

namespace {
const TypeRegistration<AISamurai, KVBehaviour> kType{"AISamurai"};

constexpr float kRunSpeed = 0.1f;
constexpr float kTurnRate = 5.0f;
}  // namespace

// Constructor and destructor are defined here because the unique_ptr members need the complete
// state classes, which the header only forward-declares.
AISamurai::AISamurai() = default;
AISamurai::~AISamurai() = default;

void AISamurai::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("navMeshAgent", navMeshAgent);
    f("attackRange", attackRange);
    f("_stay", _stay);
    f("_escapeRange", _escapeRange);
    f("_isKamikaze", _isKamikaze);
}

void AISamurai::Awake() {
    KVBehaviour::Awake();
    mySamurai = GetComponent<Samurai>();
    if (mySamurai) mySamurai->onKilled.Add(this, [this] { SetEnabled(false); });
    // The game is remembered so that OnDestroy removes the listener from the same object that
    // Awake added it to, whatever the shared slot holds by then.
    _game = GAME;
    if (_game) _stateChangeToken = _game->onStateChange.Add(this, [this](Game::States s) { StartAI(s); });
}

void AISamurai::OnDisable() {
    // The agent is told to stop only while it stands on the navigation mesh.
    if (navMeshAgent && navMeshAgent->isOnNavMesh()) navMeshAgent->SetIsStopped(true);
}

void AISamurai::OnDestroy() {
    KVBehaviour::OnDestroy();
    if (_game) _game->onStateChange.Remove(_stateChangeToken);
}

void AISamurai::StartAI(Game::States state) {
    if (state == Game::States::Playing) InitStateMachine();
}

void AISamurai::InitStateMachine() {
    // Every state of one machine reads the detector the samurai names now.
    _detector = mySamurai ? mySamurai->targetDetector : Ref<ATargetDetector>();
    // The old machine is dropped without leaving its state: what its Exit would undo stays.
    stateMachine = std::make_unique<StateMachine>();
    // The machine gets plain pointers to these states, while the members own them. The old machine
    // is already gone at this point, so replacing the old states leaves no machine pointing at
    // them.
    _roaming = std::make_unique<RoamingState>(this);
    _chasing = std::make_unique<ChasingState>(this, _detector);
    _attack = std::make_unique<AttackState>(this, _detector);
    _escape = std::make_unique<EscapeState>(this, _detector);
    _bombState.reset();

    stateMachine->AddAnyTransition(_escape.get(), [this] { return EscapeCondition() && !_stay; });
    // Losing the target leads back to roaming from whichever state is current, except while
    // IsEscaping is set, so a fleeing samurai is not pulled out of its flight for want of a
    // target.
    stateMachine->AddAnyTransition(_roaming.get(),
                                   [this] { return !CurrentTarget(_detector) && !IsEscaping; });
    stateMachine->AddTransition(_roaming.get(), _chasing.get(),
                                [this] { return CurrentTarget(_detector) != nullptr; });
    if (_isKamikaze) {
        _bombState = std::make_unique<BombState>(this, _detector);
        // No transition leads from the bomb run back to chasing; only the two any-state
        // transitions above can end it. The ordinary attack below does return to chasing once the
        // target is out of range.
        stateMachine->AddTransition(_chasing.get(), _bombState.get(),
                                    [this] { return TargetInAttackRange(); });
    } else {
        stateMachine->AddTransition(_chasing.get(), _attack.get(), [this] { return TargetInAttackRange(); });
        stateMachine->AddTransition(_attack.get(), _chasing.get(), [this] { return !TargetInAttackRange(); });
    }
    stateMachine->SetState(_roaming.get());
}

bool AISamurai::TargetInAttackRange() const {
    const Transform* target = CurrentTarget(_detector);
    // The limit is inclusive and height counts: with attackRange 5, a target 3 away and 4 higher
    // is exactly in range.
    return target && Vector3Helper::IsInRange(transform()->position(), target->position(), attackRange);
}

bool AISamurai::EscapeCondition() const {
    const Character* character = PLAYER ? PLAYER->character.get() : nullptr;
    return character && character->IsFireball &&
           Vector3Helper::IsInRange(transform()->position(), character->transform()->position(),
                                    _escapeRange);
}

void AISamurai::Update() {
    if (stateMachine) stateMachine->Tick();
    Animator* animator = mySamurai ? mySamurai->animator() : nullptr;
    // The flag follows the agent's actual velocity, not the current state, so a blocked chaser
    // stops its run animation.
    if (animator && navMeshAgent)
        animator->SetBool("Run", glm::length(navMeshAgent->velocity()) >= kRunSpeed);
}

void AISamurai::FaceTarget(const glm::vec3& destination) {
    Transform* t = transform();
    const glm::vec3 position = t->position();
    // The height difference is dropped, so the samurai turns without tilting. With a physics step
    // of 0.02 the factor is 0.1, and a remaining turn of 90 degrees shrinks to 81.
    const glm::vec3 look(destination.x - position.x, 0.0f, destination.z - position.z);
    // The factor uses the physics step so the turn per frame does not depend on the frame time.
    t->SetRotation(Quaternion::Slerp(t->rotation(), Quaternion::LookRotation(look, Vector3::up),
                                     kTurnRate * Time::fixedDeltaTime()));
}
