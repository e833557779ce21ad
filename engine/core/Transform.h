#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/RecycledMemory.h"
#include "engine/math/Math.h"

namespace engine {

/// Position, rotation and scale of a game object, and its place in the hierarchy. Left-handed, Y up,
/// +Z forward; angles in degrees at the API. World values are cached and recomputed after a write to
/// this transform or one of its ancestors.
class Transform final : public Component {
public:
    ~Transform() override;
    bool ReceivesFrameHooks() const override { return false; }
    bool ResetForReuse() override;

    glm::vec3 localPosition() const { return _localPosition; }
    glm::quat localRotation() const { return _localRotation; }
    glm::vec3 localScale() const { return _localScale; }
    void SetLocalPosition(const glm::vec3& p);
    void SetLocalRotation(const glm::quat& q);
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const { return Quaternion::EulerAngles(_localRotation); }
    void SetLocalEulerAngles(const glm::vec3& euler) { SetLocalRotation(Quaternion::Euler(euler)); }

    glm::vec3 position() const;
    glm::quat rotation() const;
    /// Approximate world scale (product of the local scales up the chain).
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& p);
    void SetRotation(const glm::quat& q);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 eulerAngles() const { return Quaternion::EulerAngles(rotation()); }
    void SetEulerAngles(const glm::vec3& euler) { SetRotation(Quaternion::Euler(euler)); }

    glm::vec3 forward() const { return rotation() * Vector3::forward; }
    glm::vec3 right() const { return rotation() * Vector3::right; }
    glm::vec3 up() const { return rotation() * Vector3::up; }
    /// Turns the transform so that its forward axis points along `direction`.
    void SetForward(const glm::vec3& direction) { SetRotation(Quaternion::LookRotation(direction)); }

    const glm::mat4& localToWorldMatrix() const;
    const glm::mat4& worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const { return glm::inverse(rotation()) * d; }
    glm::vec3 TransformVector(const glm::vec3& v) const;

    /// Rotates by Euler angles (degrees), in local space by default, in world space when `world`.
    void Rotate(const glm::vec3& eulerDegrees, bool world = false);
    void Rotate(const glm::vec3& axis, float angleDegrees, bool world = false);
    void Translate(const glm::vec3& delta, bool world = false);
    void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = Vector3::up);
    void LookAt(const Transform* target) { LookAt(target->position()); }

    Transform* parent() const { return _parent; }
    /// `worldPositionStays` keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const { return _children.at(static_cast<size_t>(index)); }
    /// Its storage comes from the recycled memory: objects get children during play (effects, sound
    /// sources), and a list grown for them goes back with its object.
    using ChildList = std::vector<Transform*, RecycledMemory::Allocator<Transform*>>;
    const ChildList& children() const { return _children; }
    /// Finds a descendant by a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;

    /// Changes whenever the world pose of this transform may have changed (a write to it or to an
    /// ancestor). Systems that mirror transforms (physics) compare it with the stamp they saw last.
    uint64_t worldStamp() const { return _worldStamp; }

    /// A list of watched transforms whose world pose (or whose object's layer) may have changed: a
    /// system that mirrors a few of many transforms (physics and its static colliders) reads it instead
    /// of checking each one. A watched transform joins its list once per change, until `TakeChange`.
    using ChangeList = std::vector<Transform*>;
    /// Adds one watcher; every watcher of a transform uses the same list.
    void Watch(ChangeList& list);
    /// Removes one watcher; with the last one the transform leaves its list.
    void Unwatch();
    /// Clears the mark, so that the next change adds the transform to its list again.
    void TakeChange() { _inChangeList = false; }

private:
    friend class GameObject;
    friend class Engine;
    void MarkWorldDirty();
    void NoteChange() {
        if (_changeList && !_inChangeList) {
            _inChangeList = true;
            _changeList->push_back(this);
        }
    }
    /// The world position and rotation; the matrix waits until something asks for it.
    void UpdateWorld() const;
    void UpdateMatrix() const;
    void SetParentInternal(Transform* parent, int index);

    glm::vec3 _localPosition{0.0f};
    glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 _localScale{1.0f};
    Transform* _parent = nullptr;
    ChildList _children;

    mutable glm::mat4 _localToWorld{1.0f};
    mutable glm::vec3 _worldPosition{0.0f};
    mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable bool _worldDirty = true;
    mutable bool _matrixDirty = true;
    mutable glm::mat4 _worldToLocal{1.0f};
    mutable bool _inverseDirty = true;
    bool _inChangeList = false;
    uint16_t _watchers = 0;
    ChangeList* _changeList = nullptr;
    uint64_t _worldStamp = 1;
};

}  // namespace engine
