/*
 * Emits, moves and retires particles on the CPU, and tells game objects when particles hit them. A
 * component joins the engine's system list when enabled and leaves it when disabled. In the
 * Animation phase the module steps the active systems through Simulate, which emits for the
 * elapsed time, moves and collides the live particles, removes expired ones, sends collision
 * messages and lastly runs the stop action. Playback rests on three flags: playing lasts until the
 * last particle is gone, emitting ends earlier, and paused freezes both.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/CallbackGuard.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scratch.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
// ParticleSystem declares its own ResetForReuse, so this registration also marks the type as
// reusable.
const TypeRegistration<ParticleSystem, Component> kParticleSystemType{"ParticleSystem"};


// Null when no engine is current or it has no such module; callers must check.
ParticleSystems* ExistingSystems() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindModule<ParticleSystems>() : nullptr;
}
}  // namespace

void ParticleBurst::Fields(FieldVisitor& f) {
    f("time", time);
    f("count", count);
}

// Lists the settings but none of the playback state, which PlaySelf and ResetForReuse set up
// instead.
void ParticleSystem::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("duration", duration);
    f("looping", looping);
    f("playOnAwake", playOnAwake);
    f("startDelay", startDelay);
    f("startLifetime", startLifetime);
    f("startSpeed", startSpeed);
    f("startSize", startSize);
    f("startColor", startColor);
    f("gravityModifier", gravityModifier);
    f("maxParticles", maxParticles);
    f("stopAction", stopAction);
    f("rateOverTime", rateOverTime);
    f("bursts", bursts);
    f("shape", shape);
    f("shapeAngle", shapeAngle);
    f("shapeRadius", shapeRadius);
    f("collisionEnabled", collisionEnabled);
    f("collidesWith", collidesWith);
    f("collisionLifetimeLoss", collisionLifetimeLoss);
    f("collisionBounce", collisionBounce);
    f("sendCollisionMessages", sendCollisionMessages);
}

void ParticleSystem::OnEnable() {
    Engine::Current().Module<ParticleSystems>().Add(this);
    if (playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    if (ParticleSystems* s = ExistingSystems()) s->Remove(this);
    // The flags are cleared directly rather than through Finish, so disabling a system does not
    // run its stop action.
    _playing = _emitting = _paused = false;
    _particles.clear();
}

// Runtime state added to the class must be reset here too, or a reused copy starts with the
// previous run's values.
bool ParticleSystem::ResetForReuse() {
    if (!Component::ResetForReuse()) return false;
    _particles.clear();
    _hits.clear();
    _time = _delayLeft = _emitCarry = 0.0f;
    _playing = _emitting = _paused = false;
    _freshCycle = true;
    // A kept copy, readied or played, has its particles' room for its next play.
    ReserveParticles();
    return true;
}

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) {
        PlaySelf();
        return;
    }
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>()) p->PlaySelf();
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    if (!withChildren) {
        StopSelf(behavior);
        return;
    }
    for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>()) p->StopSelf(behavior);
}

void ParticleSystem::Pause(bool withChildren) {
    std::vector<ParticleSystem*> list =
        withChildren ? GetComponentsInChildren<ParticleSystem>() : std::vector<ParticleSystem*>{this};
    // A system that isn't playing is left unpaused; otherwise its next PlaySelf would just lift
    // the pause and return without starting.
    for (ParticleSystem* p : list)
        if (p->_playing) p->_paused = true;
}

void ParticleSystem::Clear(bool withChildren) {
    std::vector<ParticleSystem*> list =
        withChildren ? GetComponentsInChildren<ParticleSystem>() : std::vector<ParticleSystem*>{this};
    for (ParticleSystem* p : list) p->_particles.clear();
}

// Resumes a paused system where it was, ignores one that is still emitting, and otherwise restarts
// the clock. Particles left from an earlier run stay alive through a restart.
void ParticleSystem::PlaySelf() {
    if (!isActiveAndEnabled()) return;
    if (_paused) {
        _paused = false;
        return;
    }
    if (_playing && _emitting) return;
    _playing = true;
    _emitting = true;
    _time = 0.0f;
    _delayLeft = startDelay;
    _emitCarry = 0.0f;
    _freshCycle = true;
    ReserveParticles();
}

void ParticleSystem::ReserveParticles() {
    // The capacity is capped at 4096, so a huge limit costs no memory up front; beyond that the
    // list grows as needed. The test also keeps a negative limit from turning into an enormous
    // size_t.
    if (maxParticles > 0) _particles.reserve(static_cast<size_t>(std::min(maxParticles, 4096)));
}

// Lifting the pause lets the remaining particles age out. With none left the system finishes here;
// otherwise Simulate finishes it once the last one dies.
void ParticleSystem::StopSelf(ParticleStopBehavior behavior) {
    _emitting = false;
    _paused = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) _particles.clear();
    if (_playing && _particles.empty()) Finish();
}

void ParticleSystem::Finish() {
    // Cleared before the stop action, so a StopSelf reached from inside that action cannot finish
    // the system a second time.
    _playing = false;
    _emitting = false;
    switch (stopAction) {
        case ParticleStopAction::None:
            break;
        case ParticleStopAction::Disable:
            gameObject()->SetActive(false);
            break;
        case ParticleStopAction::Destroy:
            Object::Destroy(gameObject());
            break;
    }
}

// Works on a system that isn't playing as well, since Simulate keeps moving live particles. A zero
// or negative count emits nothing.
void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    if (static_cast<int>(_particles.size()) >= maxParticles) return;
    const Transform* t = transform();
    glm::vec3 localDir = Vector3::forward;
    glm::vec3 localPos{0.0f};
    switch (shape) {
        case ParticleShape::None:
            break;
        case ParticleShape::Cone: {
            float cosMax = std::cos(Mathf::Clamp(shapeAngle, 0.0f, 90.0f) * Mathf::Deg2Rad);
            // A uniform cosine, not a uniform angle, spreads directions evenly over the cone's
            // solid angle. For 60 degrees the cosine runs from 0.5 to 1.
            float cosTheta = Random::Range(cosMax, 1.0f);
            float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
            float phi = Random::Range(0.0f, 2.0f * Mathf::PI);
            localDir = {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
            // The square root spreads start points evenly over the disc's area. Sharing phi with
            // the direction makes particles lean outwards from the axis.
            float r = shapeRadius * std::sqrt(Random::value());
            localPos = {r * std::cos(phi), r * std::sin(phi), 0.0f};
            break;
        }
        case ParticleShape::Sphere:
            localDir = Random::onUnitSphere();
            localPos = localDir * (shapeRadius * Random::value());
            break;
    }
    Particle p;
    // Particles live in world space, so they don't follow the emitter after birth. The direction
    // is only rotated, which keeps the transform's scale out of the speed.
    p.position = t->TransformPoint(localPos);
    p.velocity = t->TransformDirection(localDir) * startSpeed;
    p.lifetime = std::max(1e-4f, startLifetime);
    _particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    if (_paused || (!_playing && _particles.empty())) return;
    // Collision receivers may destroy this component; the reference is tested after the dispatch,
    // before members are touched again.
    Ref<ParticleSystem> self(this);

    if (_playing && _emitting) {
        float step = dt;
        if (_delayLeft > 0.0f) {
            _delayLeft -= step;
            // The part of the step beyond the delay is emission time: with 0.01 s left and a step
            // of 0.016 s, 0.006 s remain.
            step = _delayLeft < 0.0f ? -_delayLeft : 0.0f;
            if (_delayLeft < 0.0f) _delayLeft = 0.0f;
        }
        // A fresh cycle runs even with a zero step, so bursts at time 0 fire as soon as the delay
        // is over.
        if (step > 0.0f || (_freshCycle && _delayLeft <= 0.0f)) {
            // The minimum length keeps the loop below finite for a looping system whose duration
            // is zero.
            float cycle = std::max(1e-3f, duration);
            float from = _time;
            _time += step;
            // One pass per cycle touched. With duration 1, a clock at 0.9 and a step of 0.3, the
            // first pass covers 0.9 to 1.0 and the second 0 to 0.2.
            while (true) {
                float to = std::min(_time, cycle);
                for (const ParticleBurst& b : bursts) {
                    // The start of the interval counts only in a fresh cycle; later steps exclude
                    // it, so a burst on a step boundary fires once.
                    bool after = _freshCycle ? b.time >= from : b.time > from;
                    if (after && b.time <= to) Emit(b.count);
                }
                _freshCycle = false;
                // The fraction carries over between steps: at 10 per second and steps of 0.016 s,
                // each adds 0.16, and the seventh reaches 1.12, emitting one and keeping 0.12.
                _emitCarry += rateOverTime * (to - from);
                int n = static_cast<int>(std::floor(_emitCarry));
                _emitCarry -= static_cast<float>(n);
                Emit(n);
                if (_time < cycle) break;
                if (!looping) {
                    _emitting = false;
                    _time = cycle;
                    break;
                }
                _time -= cycle;
                from = 0.0f;
                _freshCycle = true;
            }
        }
    }

    // Hits stay readable through GetCollisionEvents until the next simulated step or
    // RaiseCollision replaces them.
    _hits.clear();
    const ParticleCollisionQuery* query = nullptr;
    if (collisionEnabled)
        if (ParticleSystems* s = ExistingSystems(); s && s->collisionQuery()) query = &s->collisionQuery();
    // The project's gravity, as the bodies fall.
    glm::vec3 gravity = Engine::Current().projectSettings().gravity * gravityModifier;
    for (Particle& p : _particles) {
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        glm::vec3 to = p.position + p.velocity * dt;
        ParticleHit hit;
        if (query && (*query)(p.position, to, collidesWith, hit)) {
            if (sendCollisionMessages && hit.object) {
                ParticleCollisionEvent e;
                e.intersection = hit.point;
                e.normal = hit.normal;
                e.velocity = p.velocity;
                e.colliderComponent = hit.collider;
                // Hits are recorded and sent after the loop, because a receiver may call Emit or
                // Clear and so invalidate the particles being iterated.
                _hits.push_back({Ref<GameObject>(hit.object), e});
            }
            // The loss is a fraction of the whole lifetime: 0.25 of 4 s ages the particle by 1 s,
            // and 1 kills it on the first hit.
            p.age += collisionLifetimeLoss * p.lifetime;
            // A small offset along the normal keeps the next segment from starting on the surface
            // just hit. The rest of this step's movement is dropped.
            p.position = hit.point + hit.normal * 1e-3f;
            p.velocity = Vector3::Reflect(p.velocity, hit.normal) * collisionBounce;
        } else {
            p.position = to;
        }
    }
    _particles.erase(std::remove_if(_particles.begin(), _particles.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     _particles.end());

    if (!_hits.empty()) DispatchCollisions();
    if (!self || !isActiveAndEnabled()) return;
    if (_playing && !_emitting && _particles.empty()) Finish();
}

// Appends to the caller's list without clearing it, and returns how many were added.
int ParticleSystem::GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
    int n = 0;
    for (const HitRecord& h : _hits) {
        if (h.other.get() != other) continue;
        out.push_back(h.event);
        ++n;
    }
    return n;
}

// Replaces the recorded hits with this single one, then delivers it the way simulated hits are
// delivered.
void ParticleSystem::RaiseCollision(GameObject* other, const ParticleCollisionEvent& event) {
    if (!other) return;
    _hits.clear();
    _hits.push_back({Ref<GameObject>(other), event});
    DispatchCollisions();
}

void ParticleSystem::DispatchCollisions() {
    // Lists kept for the next dispatch; a receiver may make another system dispatch meanwhile.
    static ScratchLists<Ref<GameObject>> objectLists;
    static ScratchLists<Ref<Component>> receiverLists;
    // One message per object hit and side, however many particles hit it.
    auto objects = objectLists.Take();
    // The objects are copied out first, since a receiver may rewrite the hit list through
    // RaiseCollision.
    for (const HitRecord& h : _hits)
        if (h.other && std::find(objects->begin(), objects->end(), h.other) == objects->end())
            objects->push_back(h.other);
    Ref<ParticleSystem> self(this);
    Ref<GameObject> emitter(gameObject());
    auto receivers = receiverLists.Take();
    auto deliver = [&receivers](GameObject* to, GameObject* about) {
        // The components are copied as references because a callback may add or remove some; those
        // destroyed meanwhile are skipped.
        receivers->assign(to->components().size(), nullptr);
        for (size_t i = 0; i < receivers->size(); ++i) (*receivers)[i] = to->components()[i].get();
        for (Ref<Component>& r : *receivers)
            if (Component* c = r.get())
                GuardedCall(c, "OnParticleCollision", [c, about] { c->OnParticleCollision(about); });
    };
    for (Ref<GameObject>& other : *objects) {
        if (!self || !emitter) return;
        if (GameObject* o = other.get()) deliver(emitter.get(), o);
        // The first delivery may have destroyed the emitter, so it is tested again before the
        // other side is told.
        if (!emitter) return;
        if (GameObject* o = other.get()) deliver(o, emitter.get());
    }
}

// ---- System ------------------------------------------------------------------------------------

ParticleSystems::ParticleSystems(Engine& engine) : _engine(engine) {
    constexpr size_t kReadySystems = 256;  // a busy level's, effects included
    _systems.reserve(kReadySystems);
    _snapshot.reserve(kReadySystems);
    _engine.AddPhaseHandler(FramePhase::Animation, [this] {
        float dt = _engine.time().deltaTime;
        // Stepping a copy lets callbacks enable or disable systems without disturbing the loop.
        // Systems added meanwhile wait for the next frame, and destroyed or disabled ones are
        // skipped.
        _snapshot.assign(_systems.begin(), _systems.end());
        for (Ref<ParticleSystem>& p : _snapshot)
            if (ParticleSystem* ps = p.get(); ps && ps->isActiveAndEnabled()) ps->Simulate(dt);
        _snapshot.clear();
    });
}

void ParticleSystems::Add(ParticleSystem* p) {
    // A duplicate entry would step the system twice per frame.
    if (std::find(_systems.begin(), _systems.end(), p) == _systems.end()) _systems.push_back(p);
}

void ParticleSystems::Remove(ParticleSystem* p) {
    auto it = std::find(_systems.begin(), _systems.end(), p);
    if (it != _systems.end()) _systems.erase(it);
}

}  // namespace engine
