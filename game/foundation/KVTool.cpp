/*
 * Helpers for finding nearby colliders, turning transforms, animating a number over time and
 * tinting renderers. The searches all fill one shared buffer, so a result list is good only until
 * the next search of any kind. The MoveValue routines advance once per frame and report through
 * their callback, so they need something to keep resuming them.
 */
#include "game/foundation/KVTool.h"

#include <cmath>

#include "engine/core/StaticReset.h"
#include "engine/core/Time.h"
#include "engine/fx/Renderer.h"

using namespace engine;

namespace {

std::vector<Collider*>& Scratch() {
    static std::vector<Collider*> buffer;
    return buffer;
}
StaticReset g_reset([] { Scratch().clear(); });

template <class Keep>
Transform* NearestTagged(std::string_view tag, const glm::vec3& origin, float distance, Keep keep) {
    Physics::OverlapSphere(origin, distance, Scratch());
    Transform* best = nullptr;
    // Starting at infinity lets the first match win, and the strict comparison below keeps the
    // earlier one on a tie. With no match the result stays null.
    float bestDistance = Mathf::Infinity;
    for (Collider* c : Scratch()) {
        if (!c->CompareTag(tag)) continue;
        Transform* t = c->transform();
        // The filter runs while the shared buffer is being walked, so it must not start another
        // overlap query.
        if (!keep(t)) continue;
        float d = glm::distance(t->position(), origin);
        if (d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

}  // namespace

const std::vector<Collider*>& KVTool::Overlap(const glm::vec3& origin, float distance) {
    Physics::OverlapSphere(origin, distance, Scratch());
    // Returns the shared buffer itself, not a copy; a caller that needs the colliders after
    // another search must copy them.
    return Scratch();
}

Transform* KVTool::FindClosestTransform(std::string_view tag, const glm::vec3& origin, float distance) {
    return NearestTagged(tag, origin, distance, [](Transform*) { return true; });
}

Transform* KVTool::FindNearestForwardTarget(std::string_view tag, const Transform* transform,
                                            float distance) {
    glm::vec3 origin = transform->position();
    glm::vec3 forward = transform->forward();
    // Only the sign matters, so the offset needs no normalizing. With forward (0, 0, 1), an offset
    // of (5, 0, 1) gives 1 and is kept, one straight to the side gives 0 and is kept, and (0, 0,
    // -1) is dropped.
    return NearestTagged(tag, origin, distance,
                         [&](Transform* t) { return glm::dot(t->position() - origin, forward) >= 0.0f; });
}

void KVTool::Turn(Transform* origin, const Transform* target, float speed) {
    glm::quat look = Quaternion::LookRotation(target->position() - origin->position());
    // Scaling by the frame time makes speed an angle per second, so the turn takes as long at any
    // frame rate.
    origin->SetRotation(Quaternion::RotateTowards(origin->rotation(), look, speed * Time::deltaTime()));
}

Routine KVTool::MoveValue(std::function<void(float)> callback, float start, float target, float duration) {
    float t = duration;
    float value = start;
    // A duration of zero or less ends the routine without a single callback, so the target value
    // is not reported either.
    if (t <= 0.0f) co_return;
    // From 0 to 10 in 2 seconds the speed is 5; with frames of 0.5 seconds the callback gets 2.5,
    // 5, 7.5 and 10. MoveTowards stops at the target, so a long last frame does not overshoot.
    float speed = std::fabs(start - target) / duration;
    while (t > 0.0f) {
        value = Mathf::MoveTowards(value, target, speed * Time::deltaTime());
        callback(value);
        t -= Time::deltaTime();
        co_await NextFrame();
    }
}

Routine KVTool::MoveValue(std::function<void(float)> callback, AnimationCurve curve, float start,
                          float target, float duration) {
    float t = duration;
    float value = start;
    if (t <= 0.0f) co_return;
    float distance = target - start;
    float speed = std::fabs(distance) / duration;
    while (t > 0.0f) {
        value = Mathf::MoveTowards(value, target, speed * Time::deltaTime());
        // With start equal to target the value is already there: the whole way is done.
        float progress = distance != 0.0f ? (value - start) / distance : 1.0f;
        // The value itself moves linearly and the curve shapes only what is reported. From 10 to
        // 20, a value of 15 is progress 0.5; if the curve gives 0.25 there, the callback gets
        // 12.5. The last report reaches the target only if the curve ends at 1.
        callback(start + curve.Evaluate(progress) * distance);
        t -= Time::deltaTime();
        co_await NextFrame();
    }
}

void KVTool::SetRendererColor(Renderer* renderer, const Color& color) {
    // Each material is switched to alpha blending before it takes the color, so that the color's
    // alpha can show. Nothing here restores the earlier settings, and a later opaque color leaves
    // the material in blending mode.
    for (Material* m : renderer->materials()) {
        m->SetFloat("_Mode", 2.0f);
        m->SetInt("_SrcBlend", 5);
        m->SetInt("_DstBlend", 10);
        m->SetInt("_ZWrite", 0);
        m->DisableKeyword("_ALPHATEST_ON");
        m->EnableKeyword("_ALPHABLEND_ON");
        m->DisableKeyword("_ALPHAPREMULTIPLY_ON");
        m->SetRenderQueue(3000);
        m->SetColor("_Color", color);
    }
}
