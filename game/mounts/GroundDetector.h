#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class Collider;
}

/// A sphere overlap under its object each physics step: `Grounded` when anything but the ignored
/// colliders is inside, and `OnGrounded` on the step where that turns true.
class GroundDetector : public KVBehaviour {
public:
    void Fields(engine::FieldVisitor& f) override;

    bool Grounded() const { return _grounded; }
    engine::ListenerToken AddOnGrounded(std::function<void()> listener) {
        return _onGrounded.Add(std::move(listener));
    }
    void RemoveOnGrounded(engine::ListenerToken token) { _onGrounded.Remove(token); }

    /// The ignore list becomes exactly `colliders`, in order.
    void SetCollidersToIgnore(const std::vector<engine::Collider*>& colliders);
    /// Drops every destroyed entry, then appends `colliders`.
    void AddColliderToIgnore(const std::vector<engine::Collider*>& colliders);
    const std::vector<engine::Ref<engine::Collider>>& collidersToIgnore() const { return _collidersToIgnore; }

    void Awake() override;

protected:
    void FixedUpdate() override;

private:
    bool IsIgnored(const engine::Collider* collider) const;

    float _height = 0.1f;
    float _radius = 0.3f;
    std::vector<engine::Ref<engine::Collider>> _collidersToIgnore;
    bool _lastFrameGrounded = false;
    bool _grounded = false;
    engine::Event<> _onGrounded;
    std::array<engine::Collider*, 32> _hits{};
};
