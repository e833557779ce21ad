/*
 * Keeps a tree of transforms whose world values are worked out on demand from the local ones.
 * Setters write local values and call `MarkWorldDirty`, which marks the whole subtree; getters
 * then rebuild what is asked for, going up through the parents, and cache it. World position and
 * rotation, the matrix and its inverse have a dirty flag each, so reading a position does not
 * build the transform's own matrix. Siblings are ordered by the parent's child list or, for a
 * root, by its scene's list.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

namespace {
// Shared by all transforms, so each mark gets a new, higher number; a stored stamp that differs
// from the current one shows that the transform was marked since.
uint64_t g_stamp = 1;
}

Transform::~Transform() {
    // Otherwise the list would keep the address of a destroyed transform.
    if (_changeList && _inChangeList) std::erase(*_changeList, this);
}

// On false nothing has been changed. Local values, parent and children are not reset here in
// either case.
bool Transform::ResetForReuse() {
    if (_watchers > 0) return false;  // a system still mirrors it
    if (_changeList && _inChangeList) std::erase(*_changeList, this);
    _inChangeList = false;
    _changeList = nullptr;
    _worldDirty = _matrixDirty = _inverseDirty = true;
    return true;
}

// Watchers are counted but one list pointer is kept, so all watchers of a transform have to pass
// the same list.
void Transform::Watch(ChangeList& list) {
    _changeList = &list;
    ++_watchers;
}

void Transform::Unwatch() {
    // Only the last watcher detaches the list: after two `Watch` calls, the first `Unwatch` just
    // lowers the count to 1. A call at 0 does nothing.
    if (_watchers == 0 || --_watchers > 0) return;
    if (_inChangeList) std::erase(*_changeList, this);
    _inChangeList = false;
    _changeList = nullptr;
}

void Transform::MarkWorldDirty() {
    _worldStamp = ++g_stamp;
    NoteChange();
    _worldDirty = _matrixDirty = _inverseDirty = true;
    // Children of a dirty transform are dirty already, but their stamps must move on too.
    for (Transform* c : _children) c->MarkWorldDirty();
}

void Transform::UpdateWorld() const {
    if (!_worldDirty) return;
    // The matrix's translation column, worked out alone with the same operations as the full product
    // (adding zero turns a negative zero positive, as the product does).
    const glm::vec3 local = _localPosition + glm::vec3(0.0f);
    if (_parent) {
        // Asking the parent brings it up to date first, so a chain of dirty ancestors is solved
        // from the top down.
        const glm::mat4& p = _parent->localToWorldMatrix();
        // The parent's scale counts: under a parent at (10, 0, 0) with scale 2, a local (1, 0, 0)
        // lands at (12, 0, 0).
        _worldPosition = glm::vec3(p[0] * local.x + p[1] * local.y + p[2] * local.z + p[3] * 1.0f);
        // Normalised at each level so that rounding errors do not build up down a deep hierarchy.
        _worldRotation = glm::normalize(_parent->rotation() * _localRotation);
    } else {
        _worldPosition = local;
        _worldRotation = _localRotation;
    }
    _worldDirty = false;
}

void Transform::UpdateMatrix() const {
    if (!_matrixDirty) return;
    // Applied from the right: scale, rotation, then translation. With scale 2, 90 degrees about z
    // and position (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0), (0, 2, 0) and then (5, 2, 0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                      glm::scale(glm::mat4(1.0f), _localScale);
    _localToWorld = _parent ? _parent->localToWorldMatrix() * local : local;
    _matrixDirty = false;
}

const glm::mat4& Transform::localToWorldMatrix() const {
    UpdateMatrix();
    return _localToWorld;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    _localPosition = p;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(const glm::quat& q) {
    _localRotation = glm::normalize(q);
    MarkWorldDirty();
}

void Transform::SetLocalScale(const glm::vec3& s) {
    _localScale = s;
    MarkWorldDirty();
}

glm::vec3 Transform::position() const {
    UpdateWorld();
    return _worldPosition;
}

glm::quat Transform::rotation() const {
    UpdateWorld();
    return _worldRotation;
}

// Multiplies local scales axis by axis and ignores rotations, so it is exact only where no
// rotation mixes unequal scales.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = _localScale;
    for (Transform* p = _parent; p; p = p->_parent) s *= p->_localScale;
    return s;
}

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent times local, so the parent's part is taken off on the left: for 90
    // degrees under a parent turned 30 about the same axis, the local one is 60.
    SetLocalRotation(_parent ? glm::inverse(_parent->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    // One change for both: the children are marked once.
    _localPosition = _parent ? _parent->InverseTransformPoint(p) : p;
    _localRotation = glm::normalize(_parent ? glm::inverse(_parent->rotation()) * q : q);
    MarkWorldDirty();
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}

const glm::mat4& Transform::worldToLocalMatrix() const {
    // Kept until the transform moves: the parents of moving objects rarely move themselves.
    if (_inverseDirty) {
        _worldToLocal = glm::inverse(localToWorldMatrix());
        _inverseDirty = false;
    }
    return _worldToLocal;
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    // A w of 0 leaves out the translation: with scale 2 at (5, 0, 0), the vector (1, 0, 0) gives
    // (2, 0, 0), where `TransformPoint` gives (7, 0, 0).
    return glm::vec3(localToWorldMatrix() * glm::vec4(v, 0.0f));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool world) {
    glm::quat delta = Quaternion::Euler(eulerDegrees);
    // On the left, `delta` turns about the world's axes; on the right, about the transform's own.
    if (world) {
        SetRotation(delta * rotation());
    } else {
        SetLocalRotation(_localRotation * delta);
    }
}

void Transform::Rotate(const glm::vec3& axis, float angleDegrees, bool world) {
    glm::quat delta = Quaternion::AngleAxis(angleDegrees, axis);
    if (world) {
        SetRotation(delta * rotation());
    } else {
        SetLocalRotation(_localRotation * delta);
    }
}

void Transform::Translate(const glm::vec3& delta, bool world) {
    SetPosition(position() + (world ? delta : TransformDirection(delta)));
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
    glm::vec3 dir = worldPoint - position();
    // Points closer than about 1e-6 give no usable direction; the rotation stays as it is.
    if (Vector3::SqrMagnitude(dir) < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return const_cast<Transform*>(t);
}

// Follows one child name per path part, taking the first match among direct children. "Arm/Hand"
// looks for Arm here, then Hand under it; an empty path gives this transform, and "Arm/" the same
// as "Arm".
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->_children) {
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        current = next;
        // Without a slash `slash + 1` wraps to 0, so the path would never shrink and the last name
        // would be searched again.
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
    if (_parent) {
        auto& s = _parent->_children;
        return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
    }
    Scene* scene = gameObject()->scene();
    if (!scene) return 0;
    auto& roots = scene->GetRootGameObjects();
    return static_cast<int>(std::find(roots.begin(), roots.end(), gameObject()) - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (_parent) {
        auto& s = _parent->_children;
        s.erase(std::find(s.begin(), s.end(), this));
        // The index counts places after removal: moving A of A, B, C to 2 gives B, C, A, and 5 is
        // clamped to the same.
        index = std::clamp(index, 0, static_cast<int>(s.size()));
        s.insert(s.begin() + index, this);
    } else if (Scene* scene = gameObject()->scene()) {
        scene->RemoveRoot(gameObject());
        scene->AddRoot(gameObject(), index);
    }
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

// A transform counts as its own child; `SetParent` relies on this to refuse a transform as its own
// parent.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent) return;
    if (parent && parent->IsChildOf(this)) return;  // would make a cycle
    // Read before relinking, as these getters go through `_parent`.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    SetParentInternal(parent, -1);
    if (worldPositionStays) {
        _localPosition = parent ? parent->InverseTransformPoint(worldPos) : worldPos;
        _localRotation = parent ? glm::normalize(glm::inverse(parent->rotation()) * worldRot) : worldRot;
        glm::vec3 ps = parent ? parent->lossyScale() : glm::vec3(1.0f);
        // World scale 6 under a parent scale of 2 becomes 3. Where the parent's is 0 nothing can
        // be divided, so the world value is taken as the local one.
        for (int i = 0; i < 3; ++i) _localScale[i] = ps[i] != 0.0f ? worldScale[i] / ps[i] : worldScale[i];
    }
    // Needed even when the local values are kept, since the new parent changes the world ones.
    MarkWorldDirty();
    gameObject()->UpdateActiveInHierarchy();
}

// Only relinks the lists and the scene; marking the transform dirty is left to the caller. A
// negative `index`, or one past the end, appends.
void Transform::SetParentInternal(Transform* parent, int index) {
    GameObject* go = gameObject();
    Scene* oldScene = go->scene();
    if (_parent) {
        auto& s = _parent->_children;
        s.erase(std::find(s.begin(), s.end(), this));
    } else if (oldScene) {
        oldScene->RemoveRoot(go);
    }
    _parent = parent;
    if (parent) {
        auto& s = parent->_children;
        if (index < 0 || index > static_cast<int>(s.size())) {
            s.push_back(this);
        } else {
            s.insert(s.begin() + index, this);
        }
        Scene* newScene = parent->gameObject()->scene();
        if (newScene != oldScene) go->SetSceneRecursive(newScene);
    } else if (oldScene) {
        // A detached transform becomes a root of the scene it was already in.
        oldScene->AddRoot(go);
    }
}

}  // namespace engine
