#pragma once

#include <limits>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

struct dtCrowdAgent;

namespace engine {

class NavMeshWorld;

/// Moves its object over the navigation mesh toward a destination: it follows the shortest path,
/// accelerates and brakes within `acceleration`, steers around other agents, turns the object toward
/// its motion at `angularSpeed` and keeps it on the mesh (the object's pivot on the surface, raised by
/// `baseOffset`). It joins the mesh when enabled on an active object, at the nearest point to its
/// position, and leaves it (dropping its path) when disabled.
class NavMeshAgent final : public Component {
public:
    ~NavMeshAgent() override;
    bool ReceivesFrameHooks() const override { return false; }
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    /// Sets the point to go to, taken to the nearest point of the mesh. False, and nothing changes, when
    /// the agent is not on the mesh or no polygon is near the point. An unreachable point makes the agent
    /// stop at the nearest point it can reach.
    bool SetDestination(const glm::vec3& target);
    /// The destination on the mesh (the agent's position when it has none).
    glm::vec3 destination() const;
    /// Drops the path: the agent brakes to a halt.
    void ResetPath();

    /// A stopped agent brakes to a halt and keeps its path; moving again resumes it. Only on the mesh
    /// (otherwise an error is logged).
    bool isStopped() const { return _stopped; }
    void SetIsStopped(bool stopped);

    /// The agent's current velocity (metres per second, world space).
    glm::vec3 velocity() const;
    /// The velocity it wants, before avoidance and acceleration limits.
    glm::vec3 desiredVelocity() const;
    /// Metres along the path to the destination; infinity while the path is being computed; 0 without a
    /// destination.
    float remainingDistance() const;
    bool hasPath() const;
    bool pathPending() const;
    bool isOnNavMesh() const;

    /// Moves the agent to the mesh point nearest to `position` and drops its path. False when no
    /// polygon is near.
    bool Warp(const glm::vec3& position);

    /// Maximum speed, metres per second.
    float speed() const { return _speed; }
    void SetSpeed(float v);
    /// Metres per second squared.
    float acceleration() const { return _acceleration; }
    void SetAcceleration(float v);
    /// Degrees per second.
    float angularSpeed() const { return _angularSpeed; }
    void SetAngularSpeed(float v) { _angularSpeed = v; }
    /// The agent stops this far (metres) from its destination.
    float stoppingDistance() const { return _stoppingDistance; }
    void SetStoppingDistance(float v) { _stoppingDistance = v; }
    float radius() const { return _radius; }
    void SetRadius(float v);
    float height() const { return _height; }
    void SetHeight(float v);
    /// Height of the object's pivot above the mesh surface.
    float baseOffset() const { return _baseOffset; }
    void SetBaseOffset(float v) { _baseOffset = v; }
    /// Turn the object toward its motion.
    bool updateRotation() const { return _updateRotation; }
    void SetUpdateRotation(bool v) { _updateRotation = v; }

private:
    friend class NavMeshWorld;
    void Place();
    void RemoveFromCrowd();
    void RequestMove();
    void ApplyParameters();
    /// Whether the agent rests where the crowd can only keep it (see `RestsAlone`).
    bool BeforeStep();
    void AfterStep(float dt);
    float PathDistance() const;
    bool RestsAlone(const dtCrowdAgent& agent) const;
    bool CornerDistanceToEnd(float& distance) const;

    float _speed = 3.5f;
    float _acceleration = 8.0f;
    float _angularSpeed = 120.0f;
    float _stoppingDistance = 0.0f;
    float _radius = 0.5f;
    float _height = 2.0f;
    float _baseOffset = 0.0f;
    bool _updateRotation = true;

    NavMeshWorld* _world = nullptr;
    int _crowdIndex = -1;
    bool _stopped = false;
    bool _hasDestination = false;
    bool _arrived = false;
    unsigned int _destinationRef = 0;
    glm::vec3 _destination{0.0f};
    glm::vec3 _lastWritten{0.0f};
};

}  // namespace engine
