#pragma once

#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {

class GameObject;

enum class ParticleShape { None = 0, Cone, Sphere };
enum class ParticleStopAction { None = 0, Disable, Destroy };
enum class ParticleStopBehavior { StopEmittingAndClear = 0, StopEmitting };

struct ParticleBurst {
    float time = 0.0f;  ///< seconds into each cycle
    int count = 10;
    void Fields(FieldVisitor& f);
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
};

/// One particle hit: where, the surface normal, the particle's velocity and the collider hit (valid
/// during the collision step that reported it).
struct ParticleCollisionEvent {
    glm::vec3 intersection{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec3 velocity{0.0f};
    Ref<Component> colliderComponent;
};

/// What the world answers when a particle moves from `from` to `to`: the first surface crossed.
struct ParticleHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    Component* collider = nullptr;
    /// The object that receives the collision message (the collider's body's object, else its own).
    GameObject* object = nullptr;
};
/// A segment query against the world within `layerMask`; true with `hit` filled when it hits.
using ParticleCollisionQuery =
    std::function<bool(const glm::vec3& from, const glm::vec3& to, int layerMask, ParticleHit& hit)>;

/// An emitter of simple particles (points with a velocity, gravity and a lifetime) in world space,
/// simulated once per frame in scaled time. With collision on, every particle's move is tested
/// against the world through the collision query installed on `ParticleSystems` (the physics world
/// installs one); hits of one step are grouped per object hit, and for each such object
/// `OnParticleCollision(object hit)` runs on every component of the emitter's object, then
/// `OnParticleCollision(emitter's object)` on every component of the object hit (disabled ones
/// included). `GetCollisionEvents` reads the hits of that step. `RaiseCollision` does the same for a
/// hit reported from elsewhere (tests, a physics contact).
class ParticleSystem : public Component {
public:
    // Main settings.
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    Color startColor{1.0f};
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    ParticleStopAction stopAction = ParticleStopAction::None;
    // Emission.
    float rateOverTime = 10.0f;  ///< particles per second
    std::vector<ParticleBurst> bursts;
    // Shape: the directions particles leave in, about the transform's forward axis.
    ParticleShape shape = ParticleShape::Cone;
    float shapeAngle = 25.0f;  ///< cone half-angle, degrees
    float shapeRadius = 1.0f;  ///< spawn radius around the emitter
    // Collision with the world.
    bool collisionEnabled = false;
    int collidesWith = -1;  ///< layer mask
    /// Share of its lifetime a particle loses at a hit (1: it dies).
    float collisionLifetimeLoss = 0.0f;
    /// Share of the speed kept after a hit, reflected off the surface.
    float collisionBounce = 0.0f;
    bool sendCollisionMessages = true;

    bool ReceivesFrameHooks() const override { return false; }
    bool ResetForReuse() override;
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    /// Starts (or resumes) this system and, with `withChildren`, the systems below it.
    void Play(bool withChildren = true);
    /// Stops emitting; the particles alive finish their lives unless `StopEmittingAndClear`.
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    /// Removes every particle.
    void Clear(bool withChildren = true);
    /// Emits `count` particles now.
    void Emit(int count);

    /// Playing: started and not yet over (emitting, or particles still alive after a stop).
    bool isPlaying() const { return _playing && !_paused; }
    bool isEmitting() const { return _playing && _emitting && !_paused; }
    bool isPaused() const { return _paused; }
    bool isStopped() const { return !_playing && !_paused; }
    /// Seconds into the current cycle.
    float time() const { return _time; }
    int particleCount() const { return static_cast<int>(_particles.size()); }
    const std::vector<Particle>& particles() const { return _particles; }

    /// The hits with `other` of the last collision step, appended to `out`; returns how many.
    int GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const;
    /// Reports a hit of this system's particles on `other` now: it becomes the whole collision step
    /// (replacing the previous one's events) and the messages of both sides run.
    void RaiseCollision(GameObject* other, const ParticleCollisionEvent& event);

    /// One simulation step of `dt` seconds. Called by the engine.
    void Simulate(float dt);

private:
    void PlaySelf();
    void StopSelf(ParticleStopBehavior behavior);
    /// Room for as many particles as it may have, up to a bound.
    void ReserveParticles();
    void EmitOne();
    void Finish();
    void DispatchCollisions();

    struct HitRecord {
        Ref<GameObject> other;
        ParticleCollisionEvent event;
    };

    std::vector<Particle> _particles;
    std::vector<HitRecord> _hits;
    float _time = 0.0f;
    float _delayLeft = 0.0f;
    float _emitCarry = 0.0f;
    bool _playing = false;
    bool _emitting = false;
    bool _paused = false;
    bool _freshCycle = true;
};

/// Simulates the playing particle systems once per frame (in the Animation phase) and holds the
/// world's collision query.
class ParticleSystems : public EngineModule {
public:
    explicit ParticleSystems(Engine& engine);

    /// Registration of the enabled systems (their OnEnable and OnDisable call these).
    void Add(ParticleSystem* p);
    void Remove(ParticleSystem* p);
    /// Installed by the physics world; without one particles pass through everything.
    void SetCollisionQuery(ParticleCollisionQuery query) { _query = std::move(query); }
    /// The installed query (empty when none).
    const ParticleCollisionQuery& collisionQuery() const { return _query; }

private:
    Engine& _engine;
    std::vector<ParticleSystem*> _systems;
    std::vector<Ref<ParticleSystem>> _snapshot;
    ParticleCollisionQuery _query;
};

}  // namespace engine
