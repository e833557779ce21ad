#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {
class Renderer;
}

/// The maker's static helpers: nearest-object searches, turning toward a target, timed value moves and
/// renderer tinting. Routines are returned unstarted; the caller starts them on one of its components.
class KVTool {
public:
    /// The entry nearest to `position` (strictly: the first of equals wins), or nullptr for an empty list.
    /// Destroyed entries are passed over.
    template <class List>
    static engine::Transform* GetClosestTransform(const List& transforms, const glm::vec3& position) {
        engine::Transform* best = nullptr;
        float bestDistance = engine::Mathf::Infinity;
        for (const auto& entry : transforms) {
            engine::Transform* t = AsTransform(entry);
            if (!t) continue;
            float d = glm::distance(t->position(), position);
            if (d < bestDistance) {
                best = t;
                bestDistance = d;
            }
        }
        return best;
    }

    /// Among the colliders overlapping a sphere of `distance` around `origin`, the T on the object of the
    /// collider whose transform is strictly nearest to `origin` (the first of equals), or nullptr.
    template <class T>
    static T* FindClosestComponent(const glm::vec3& origin, float distance) {
        T* best = nullptr;
        float bestDistance = engine::Mathf::Infinity;
        for (engine::Collider* c : Overlap(origin, distance)) {
            T* component = c->GetComponent<T>();
            if (!component) continue;
            float d = glm::distance(c->transform()->position(), origin);
            if (d < bestDistance) {
                best = component;
                bestDistance = d;
            }
        }
        return best;
    }

    /// Among the colliders within `distance` of `origin` whose object has the tag `tag`, the transform
    /// nearest to `origin` (the first of equals), or nullptr.
    static engine::Transform* FindClosestTransform(std::string_view tag, const glm::vec3& origin,
                                                   float distance);
    /// The same around `transform`'s position, keeping only colliders in front of it (a direction from it
    /// with a non-negative dot product with its forward axis).
    static engine::Transform* FindNearestForwardTarget(std::string_view tag,
                                                       const engine::Transform* transform, float distance);
    /// Turns `origin` toward facing `target` by at most `speed` × the frame's scaled time, in degrees.
    static void Turn(engine::Transform* origin, const engine::Transform* target, float speed);

    /// A routine that moves a value from `start` to `target` at a constant rate over `duration` seconds of
    /// scaled time, handing each frame's value to `callback` (the last call hands exactly `target`). A
    /// duration of 0 or less ends at once without any call.
    static engine::Routine MoveValue(std::function<void(float)> callback, float start, float target,
                                     float duration);
    /// The same, handing `start` + curve(progress) × (target − start) instead, progress going from 0 to 1.
    static engine::Routine MoveValue(std::function<void(float)> callback, engine::AnimationCurve curve,
                                     float start, float target, float duration);

    /// Makes every material of the renderer (its own copies) transparent and tinted with `color`.
    static void SetRendererColor(engine::Renderer* renderer, const engine::Color& color);

private:
    /// The colliders overlapping the sphere, in the query's order (a buffer reused by every search).
    static const std::vector<engine::Collider*>& Overlap(const glm::vec3& origin, float distance);
    static engine::Transform* AsTransform(engine::Transform* t) { return engine::IsAlive(t) ? t : nullptr; }
    static engine::Transform* AsTransform(const engine::Ref<engine::Transform>& t) { return t.get(); }
    static engine::Transform* AsTransform(engine::GameObject* go) {
        return engine::IsAlive(go) ? go->transform() : nullptr;
    }
    static engine::Transform* AsTransform(const engine::Ref<engine::GameObject>& go) {
        return go ? go->transform() : nullptr;
    }
};
