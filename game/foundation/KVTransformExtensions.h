#pragma once

#include "engine/core/Transform.h"

/// Resets of a transform.
class KVTransformExtensions {
public:
    /// Local position zero, local rotation identity, local scale one; returns `t`.
    static engine::Transform* ResetLocalTransform(engine::Transform* t) {
        t->SetLocalPosition(engine::Vector3::zero);
        t->SetLocalRotation(engine::Quaternion::identity);
        t->SetLocalScale(engine::Vector3::one);
        return t;
    }
    /// World position zero, world rotation identity, local scale one; returns `t`.
    static engine::Transform* ResetWorldTransform(engine::Transform* t) {
        t->SetPosition(engine::Vector3::zero);
        t->SetRotation(engine::Quaternion::identity);
        t->SetLocalScale(engine::Vector3::one);
        return t;
    }
};
