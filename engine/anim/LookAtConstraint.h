#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

class FieldVisitor;
class Transform;

/// One aim point of a constraint and its share.
struct ConstraintSource {
    Ref<Transform> sourceTransform;
    float weight = 1.0f;

    void Fields(FieldVisitor& f);
};

/// Turns its object so that its forward axis points at the weighted mean of its sources' positions,
/// every frame in the Constraints phase (after the tweens, before the camera brain). Works while the
/// component is enabled and `constraintActive`; sources whose transform is gone or whose weight is 0
/// do not count, and with none left the rotation is not touched. `weight` blends from the rest
/// rotation (local Euler `rotationAtRest`) to the aimed one.
class LookAtConstraint : public Component {
public:
    bool constraintActive = true;
    float weight = 1.0f;  ///< 0..1
    /// Local Euler angles (degrees) used where the constraint has no full weight.
    glm::vec3 rotationAtRest{0.0f};
    /// Extra local rotation (Euler, degrees) after aiming.
    glm::vec3 rotationOffset{0.0f};
    /// Turn about the aim axis, degrees.
    float roll = 0.0f;
    /// The up direction comes from this object's up axis when set and `useUpObject`, else world up.
    bool useUpObject = false;
    Ref<Transform> worldUpObject;
    std::vector<ConstraintSource> sources;

    bool ReceivesFrameHooks() const override { return false; }
    void Fields(FieldVisitor& f) override;
    void OnEnable() override;
    void OnDisable() override;

    int sourceCount() const { return static_cast<int>(sources.size()); }
    /// The source at `index` (an empty source when out of range).
    ConstraintSource GetSource(int index) const;
    /// Replaces the source at `index`; ignored when out of range.
    void SetSource(int index, const ConstraintSource& source);
    /// Appends a source; returns its index.
    int AddSource(const ConstraintSource& source);
    void RemoveSource(int index);

    /// Applies the constraint now (the engine calls it every frame).
    void Evaluate();
};

/// Evaluates the look-at constraints in the Constraints phase, in the order they were enabled.
class ConstraintSystem : public EngineModule {
public:
    explicit ConstraintSystem(Engine& engine);
    /// Registration of the enabled constraints (their OnEnable and OnDisable call these).
    void Add(LookAtConstraint* c);
    void Remove(LookAtConstraint* c);

private:
    std::vector<LookAtConstraint*> _constraints;
};

}  // namespace engine
