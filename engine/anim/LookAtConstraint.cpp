/*
 * Turns an object towards the weighted average position of its sources. Enabled constraints
 * register with `ConstraintSystem`, which calls `Evaluate` on them in the Constraints phase, in
 * the order they were added. The system holds raw pointers, so a constraint must be removed before
 * it is destroyed.
 */
#include "engine/anim/LookAtConstraint.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
const TypeRegistration<LookAtConstraint, Component> kLookAtType{"LookAtConstraint"};
}

void ConstraintSource::Fields(FieldVisitor& f) {
    f("sourceTransform", sourceTransform);
    f("weight", weight);
}

void LookAtConstraint::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("constraintActive", constraintActive);
    f("weight", weight);
    f("rotationAtRest", rotationAtRest);
    f("rotationOffset", rotationOffset);
    f("roll", roll);
    f("useUpObject", useUpObject);
    f("worldUpObject", worldUpObject);
    f("sources", sources);
}

void LookAtConstraint::OnEnable() {
    Engine::Current().Module<ConstraintSystem>().Add(this);
}

void LookAtConstraint::OnDisable() {
    Engine* engine = Engine::CurrentOrNull();
    // Does nothing when the engine or the module doesn't exist, unlike `OnEnable`, which needs
    // both.
    if (ConstraintSystem* s = engine ? engine->FindModule<ConstraintSystem>() : nullptr) s->Remove(this);
}

ConstraintSource LookAtConstraint::GetSource(int index) const {
    if (index < 0 || index >= sourceCount()) return {};
    return sources[static_cast<size_t>(index)];
}

void LookAtConstraint::SetSource(int index, const ConstraintSource& source) {
    if (index < 0 || index >= sourceCount()) return;
    sources[static_cast<size_t>(index)] = source;
}

int LookAtConstraint::AddSource(const ConstraintSource& source) {
    sources.push_back(source);
    return sourceCount() - 1;
}

// Sources after `index` move down by one, so indices returned earlier by `AddSource` may shift.
void LookAtConstraint::RemoveSource(int index) {
    if (index < 0 || index >= sourceCount()) return;
    sources.erase(sources.begin() + index);
}

void LookAtConstraint::Evaluate() {
    if (!constraintActive) return;
    glm::vec3 sum(0.0f);
    float total = 0.0f;
    for (const ConstraintSource& s : sources) {
        const Transform* t = s.sourceTransform.get();
        if (!t || s.weight <= 0.0f) continue;
        // Sources at x = 0 with weight 1 and x = 4 with weight 3 sum to 12 over a total of 4: the
        // target is x = 3.
        sum += t->position() * s.weight;
        total += s.weight;
    }
    if (total <= 0.0f) return;
    Transform* self = transform();
    glm::vec3 dir = sum / total - self->position();
    // Closer than about 0.00001 units there is no usable direction, so the rotation is left as it
    // is.
    if (glm::dot(dir, dir) < 1e-10f) return;
    glm::vec3 up = Vector3::up;
    if (useUpObject && worldUpObject) up = worldUpObject->up();
    // Applied right to left: the offset first, then the roll about the forward axis, then the aim.
    glm::quat aimed = Quaternion::LookRotation(dir, up) * Quaternion::AngleAxis(roll, Vector3::forward) *
                      Quaternion::Euler(rotationOffset);
    float w = Mathf::Clamp01(weight);
    if (w < 1.0f) {
        glm::quat parent = self->parent() ? self->parent()->rotation() : Quaternion::identity;
        // `rotationAtRest` is relative to the parent, so it is brought into world space before
        // blending; weight 0 gives exactly that rest rotation.
        aimed = Quaternion::Slerp(parent * Quaternion::Euler(rotationAtRest), aimed, w);
    }
    self->SetRotation(aimed);
}

ConstraintSystem::ConstraintSystem(Engine& engine) {
    engine.AddPhaseHandler(FramePhase::Constraints, [this] {
        for (LookAtConstraint* c : _constraints) c->Evaluate();
    });
}

void ConstraintSystem::Add(LookAtConstraint* c) {
    // Adding twice has no effect, so one `Remove` is enough.
    if (std::find(_constraints.begin(), _constraints.end(), c) == _constraints.end())
        _constraints.push_back(c);
}

void ConstraintSystem::Remove(LookAtConstraint* c) {
    auto it = std::find(_constraints.begin(), _constraints.end(), c);
    if (it != _constraints.end()) _constraints.erase(it);
}

}  // namespace engine
