#include "engine/nav/NavMeshAgent.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Math.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"

namespace engine {

namespace {
const TypeRegistration<NavMeshAgent, Component> kType{"NavMeshAgent"};

// Closer than this to its destination the agent has arrived (with no stopping distance).
constexpr float kArriveDistance = 0.05f;
// A destination that moved less than this since the last request is not asked for again.
constexpr float kSameDestination = 1e-3f;
// The object moved by someone else when its position differs this much from what the agent wrote.
constexpr float kMovedOutside = 1e-3f;

constexpr unsigned char kSteering = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                    DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                                    DT_CROWD_SEPARATION;
// Nearer than this a wall counts as touching the agent when it looks for a way around obstacles.
constexpr float kTouchingWall = 0.05f;

glm::vec3 V(const float* p) {
    return glm::vec3(p[0], p[1], p[2]);
}
}  // namespace

NavMeshAgent::~NavMeshAgent() {
    if (_world) _world->Unregister(this);
}

void NavMeshAgent::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("speed", _speed);
    f("angularSpeed", _angularSpeed);
    f("acceleration", _acceleration);
    f("stoppingDistance", _stoppingDistance);
    f("radius", _radius);
    f("height", _height);
    f("baseOffset", _baseOffset);
    f("updateRotation", _updateRotation);
}

void NavMeshAgent::OnEnable() {
    NavMeshWorld::Current().Register(this);
}

void NavMeshAgent::OnDisable() {
    _hasDestination = false;
    _arrived = false;
    if (_world) _world->Unregister(this);
}

void NavMeshAgent::RemoveFromCrowd() {
    if (_world && _world->crowd() && _crowdIndex >= 0) _world->crowd()->removeAgent(_crowdIndex);
    _crowdIndex = -1;
}

void NavMeshAgent::ApplyParameters() {
    if (!_world || !_world->crowd() || _crowdIndex < 0) return;
    dtCrowdAgentParams p{};
    p.radius = _radius;
    p.height = _height;
    p.maxAcceleration = _acceleration;
    p.maxSpeed = _speed;
    p.collisionQueryRange = _radius * 12.0f;
    p.pathOptimizationRange = _radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = kSteering;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = this;
    _world->crowd()->updateAgentParameters(_crowdIndex, &p);
}

void NavMeshAgent::Place() {
    RemoveFromCrowd();
    if (!_world || !_world->crowd()) return;
    // The map that holds this agent may not have its mesh yet (a new map made while the old one's mesh is
    // still current): it is placed when its own surface's mesh comes.
    const GameObject* owner = _world->meshOwner();
    if (owner) {
        const NavMeshSurface* surface = gameObject()->GetComponentInParent<NavMeshSurface>(true);
        if (surface && surface->gameObject() != owner) return;
    }
    dtCrowd* crowd = _world->crowd();
    glm::vec3 pos = transform()->position() - glm::vec3(0.0f, _baseOffset, 0.0f);
    dtCrowdAgentParams p{};
    p.radius = _radius;
    p.height = _height;
    p.maxSpeed = _speed;
    p.maxAcceleration = _acceleration;
    p.collisionQueryRange = _radius * 12.0f;
    p.pathOptimizationRange = _radius * 30.0f;
    int index = crowd->addAgent(&pos.x, &p);
    if (index < 0) {
        Log::Warning("NavMeshAgent {}: too many agents on the navigation mesh", gameObject()->name());
        return;
    }
    if (crowd->getAgent(index)->state == DT_CROWDAGENT_STATE_INVALID) {
        crowd->removeAgent(index);
        Log::Warning("NavMeshAgent {}: too far from the navigation mesh to be placed on it",
                     gameObject()->name());
        return;
    }
    _crowdIndex = index;
    ApplyParameters();
    transform()->SetPosition(V(crowd->getAgent(index)->npos) + glm::vec3(0.0f, _baseOffset, 0.0f));
    _lastWritten = transform()->position();
    if (_hasDestination) {
        // The mesh may be new: find the destination's polygon again.
        glm::vec3 nearest{0.0f};
        _destinationRef = _world->NearestPolygon(_destination, _world->settings.queryExtents, &nearest);
        _hasDestination = _destinationRef != 0;
        if (_hasDestination) _destination = nearest;
    }
    RequestMove();
}

void NavMeshAgent::RequestMove() {
    if (!_world || !_world->crowd() || _crowdIndex < 0) return;
    if (_stopped || _arrived || !_hasDestination) {
        _world->crowd()->resetMoveTarget(_crowdIndex);
    } else {
        _world->crowd()->requestMoveTarget(_crowdIndex, _destinationRef, &_destination.x);
    }
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!_world || !_world->crowd() || _crowdIndex < 0) return false;
    const dtCrowdAgent* ag = _world->crowd()->getAgent(_crowdIndex);
    return ag && ag->active && ag->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
    if (!isOnNavMesh()) {
        Log::Error("NavMeshAgent {}: SetDestination needs an active agent placed on a navigation mesh",
                   gameObject()->name());
        return false;
    }
    glm::vec3 nearest{0.0f};
    unsigned int ref = _world->NearestPolygon(target, _world->settings.queryExtents, &nearest);
    if (!ref) return false;
    if (_hasDestination && !_arrived && glm::distance(nearest, _destination) < kSameDestination) return true;
    bool wasMoving = _hasDestination && !_arrived;
    _destination = nearest;
    _destinationRef = ref;
    _hasDestination = true;
    _arrived = false;
    if (_stopped) return true;
    dtCrowdAgent* ag = _world->crowd()->getEditableAgent(_crowdIndex);
    // A target that moves a little (a chased character) slides the end of the current path along the
    // surface instead of searching again every frame.
    if (wasMoving && ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
        glm::distance(V(ag->targetPos), nearest) < 1.0f) {
        dtQueryFilter filter;
        if (ag->corridor.moveTargetPosition(&nearest.x, _world->query(), &filter)) {
            ag->targetRef = ag->corridor.getLastPoly();
            const float* t = ag->corridor.getTarget();
            ag->targetPos[0] = t[0];
            ag->targetPos[1] = t[1];
            ag->targetPos[2] = t[2];
            if (ag->targetRef == ref) return true;
        }
    }
    RequestMove();
    return true;
}

glm::vec3 NavMeshAgent::destination() const {
    return _hasDestination ? _destination : transform()->position() - glm::vec3(0.0f, _baseOffset, 0.0f);
}

void NavMeshAgent::ResetPath() {
    _hasDestination = false;
    _arrived = false;
    RequestMove();
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (!isOnNavMesh()) {
        Log::Error(
            "NavMeshAgent {}: isStopped can only change on an active agent placed on a navigation mesh",
            gameObject()->name());
        return;
    }
    if (_stopped == stopped) return;
    _stopped = stopped;
    RequestMove();
}

glm::vec3 NavMeshAgent::velocity() const {
    if (!isOnNavMesh()) return glm::vec3(0.0f);
    return V(_world->crowd()->getAgent(_crowdIndex)->vel);
}

glm::vec3 NavMeshAgent::desiredVelocity() const {
    if (!isOnNavMesh()) return glm::vec3(0.0f);
    return V(_world->crowd()->getAgent(_crowdIndex)->dvel);
}

bool NavMeshAgent::pathPending() const {
    if (!isOnNavMesh() || !_hasDestination || _stopped || _arrived) return false;
    unsigned char s = _world->crowd()->getAgent(_crowdIndex)->targetState;
    return s == DT_CROWDAGENT_TARGET_REQUESTING || s == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           s == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavMeshAgent::hasPath() const {
    return isOnNavMesh() && _hasDestination;
}

float NavMeshAgent::PathDistance() const {
    std::vector<glm::vec3> corners;
    glm::vec3 from = V(_world->crowd()->getAgent(_crowdIndex)->npos);
    if (NavMesh::CalculatePath(from, _destination, corners) == NavMeshPathStatus::PathInvalid)
        return std::numeric_limits<float>::infinity();
    float d = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) d += glm::distance(corners[i - 1], corners[i]);
    return d;
}

float NavMeshAgent::remainingDistance() const {
    if (!isOnNavMesh() || !_hasDestination) return 0.0f;
    if (pathPending()) return std::numeric_limits<float>::infinity();
    return PathDistance();
}

bool NavMeshAgent::Warp(const glm::vec3& position) {
    if (!_world || !_world->crowd()) return false;
    glm::vec3 nearest{0.0f};
    if (!_world->NearestPolygon(position, _world->settings.queryExtents, &nearest)) return false;
    _hasDestination = false;
    _arrived = false;
    transform()->SetPosition(nearest + glm::vec3(0.0f, _baseOffset, 0.0f));
    Place();
    return isOnNavMesh();
}

void NavMeshAgent::SetSpeed(float v) {
    _speed = v;
    ApplyParameters();
}

void NavMeshAgent::SetAcceleration(float v) {
    _acceleration = v;
    ApplyParameters();
}

void NavMeshAgent::SetRadius(float v) {
    _radius = v;
    ApplyParameters();
}

void NavMeshAgent::SetHeight(float v) {
    _height = v;
    ApplyParameters();
}

bool NavMeshAgent::BeforeStep() {
    if (_crowdIndex < 0) return true;
    // Someone else moved the object: the agent follows it onto the mesh and keeps its destination.
    if (glm::distance(transform()->position(), _lastWritten) > kMovedOutside) Place();
    if (_crowdIndex < 0) return true;
    // Brakes so as to halt at the stopping distance: no faster than the speed from which the
    // acceleration can still stop it in the distance left.
    dtCrowdAgent* ag = _world->crowd()->getEditableAgent(_crowdIndex);
    float maxSpeed = _speed;
    float left = 0.0f;
    if (_hasDestination && !_arrived && !_stopped && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        CornerDistanceToEnd(left)) {
        maxSpeed =
            std::min(_speed, std::sqrt(2.0f * _acceleration * std::max(0.0f, left - _stoppingDistance)));
        maxSpeed = std::max(maxSpeed, std::min(_speed, 0.5f));  // never crawl short of the goal
    }
    ag->params.maxSpeed = maxSpeed;
    const bool rests = RestsAlone(*ag);
    ag->params.updateFlags = rests ? kSteering & ~DT_CROWD_OBSTACLE_AVOIDANCE : kSteering;
    return rests;
}

// Whether the crowd's search for a way around obstacles can only find that the agent should stand still:
// at rest with nowhere to go, no other agent in reach and no wall against it. The search weighs dozens of
// velocities, and resting agents are most of a level's, so they skip it.
bool NavMeshAgent::RestsAlone(const dtCrowdAgent& agent) const {
    if (agent.targetState != DT_CROWDAGENT_TARGET_NONE) return false;
    if (dtVlenSqr(agent.vel) != 0.0f || dtVlenSqr(agent.dvel) != 0.0f) return false;
    // The walls are known while the agent is as near where they were looked up as the crowd keeps them.
    const float reach = agent.params.collisionQueryRange;
    if (dtVdist2DSqr(agent.npos, agent.boundary.getCenter()) > dtSqr(reach * 0.25f)) return false;
    for (int i = 0; i < agent.boundary.getSegmentCount(); ++i) {
        const float* wall = agent.boundary.getSegment(i);
        float along = 0.0f;
        if (dtDistancePtSegSqr2D(agent.npos, wall, wall + 3, along) < dtSqr(kTouchingWall)) return false;
    }
    dtCrowd* crowd = _world->crowd();
    for (const NavMeshAgent* other : _world->agents()) {
        if (other == this || other->_crowdIndex < 0) continue;
        const dtCrowdAgent* near = crowd->getAgent(other->_crowdIndex);
        if (near->active && dtVdist2DSqr(near->npos, agent.npos) <= dtSqr(reach)) return false;
    }
    return true;
}

bool NavMeshAgent::CornerDistanceToEnd(float& distance) const {
    const dtCrowdAgent* ag = _world->crowd()->getAgent(_crowdIndex);
    // The corners reach the end of the path only once it is near.
    if (ag->ncorners > 0 && !(ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    distance = 0.0f;
    glm::vec3 prev = V(ag->npos);
    for (int i = 0; i < ag->ncorners; ++i) {
        glm::vec3 c = V(&ag->cornerVerts[i * 3]);
        distance += glm::distance(prev, c);
        prev = c;
    }
    return true;
}

void NavMeshAgent::AfterStep(float dt) {
    if (!isOnNavMesh()) return;
    dtCrowd* crowd = _world->crowd();
    const dtCrowdAgent* ag = crowd->getAgent(_crowdIndex);
    glm::vec3 pos = V(ag->npos) + glm::vec3(0.0f, _baseOffset, 0.0f);
    if (pos != _lastWritten) {
        transform()->SetPosition(pos);
        _lastWritten = transform()->position();
    }
    glm::vec3 flat(ag->vel[0], 0.0f, ag->vel[2]);
    if (_updateRotation && glm::length(flat) > 0.05f) {
        glm::quat target = Quaternion::LookRotation(flat);
        transform()->SetRotation(
            Quaternion::RotateTowards(transform()->rotation(), target, _angularSpeed * dt));
    }
    float left = 0.0f;
    if (_hasDestination && !_arrived && !_stopped && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
        CornerDistanceToEnd(left) && left <= std::max(_stoppingDistance, kArriveDistance)) {
        _arrived = true;
        crowd->resetMoveTarget(_crowdIndex);
    }
}

}  // namespace engine
