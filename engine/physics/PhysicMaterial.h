#pragma once

#include "engine/assets/DataAsset.h"

namespace engine {

/// How the values of the two surfaces in contact combine. When the two differ, the later one in this
/// list wins, as the host had it.
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

/// The surface of a collider (a data asset: "Resources/<path>.json"): friction and bounciness with
/// their combine modes. A collider without one has the host's default surface (friction 0.6,
/// bounciness 0, both averaged); a contact where neither side has one keeps the physics library's own
/// values.
class PhysicMaterial : public DataAsset {
public:
    /// 0 (ice) to 1 and above; the friction of a sliding contact.
    float dynamicFriction = 0.6f;
    /// Kept for data written for the host; the contacts use `dynamicFriction`.
    float staticFriction = 0.6f;
    /// 0 (no bounce) to 1 (no energy lost).
    float bounciness = 0.0f;
    PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

    void Fields(FieldVisitor& f) override;

    /// The combined value of `a` (mode `ma`) and `b` (mode `mb`).
    static float Combine(float a, PhysicMaterialCombine ma, float b, PhysicMaterialCombine mb);
};

}  // namespace engine
