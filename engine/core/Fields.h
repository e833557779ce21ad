#pragma once

// The editor-set fields of components and data assets. A class lists them once, in declared order:
//     void Fields(engine::FieldVisitor& f) override { Base::Fields(f); f("runSpeed", runSpeed); ... }
// The same list serves loading from JSON, copying in Instantiate and writing files.

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Layers.h"
#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

class FieldVisitor;
class GameObject;

/// A reference field seen without its type: to an object or a component of the same file, or to an
/// asset by resource path.
class RefField {
public:
    virtual ~RefField() = default;
    virtual Object* Get() const = 0;
    /// Stores `target` when it is of the field's type (nullptr clears); false otherwise.
    virtual bool Set(Object* target) = 0;
    /// The declared target type.
    virtual const std::type_info& TargetType() const = 0;
    /// Whether an object of that type could be stored (used to pick a component of an object).
    virtual bool Accepts(const Object* candidate) const = 0;
    virtual bool WantsGameObject() const = 0;
};

/// An array or list field seen without its element type.
class ListField {
public:
    virtual ~ListField() = default;
    virtual size_t Size() const = 0;
    virtual void Resize(size_t n) = 0;
    /// Visits element `i` as a field with an empty name.
    virtual void VisitElement(FieldVisitor& visitor, size_t i) = 0;
};

/// A nested record with its own `void Fields(FieldVisitor&)`.
class StructField {
public:
    virtual ~StructField() = default;
    virtual void VisitFields(FieldVisitor& visitor) = 0;
};

template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) {
    t.Fields(v);
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(std::string_view name, bool& v) = 0;
    virtual void Field(std::string_view name, int& v) = 0;
    virtual void Field(std::string_view name, float& v) = 0;
    virtual void Field(std::string_view name, std::string& v) = 0;
    virtual void Field(std::string_view name, glm::vec2& v) = 0;
    virtual void Field(std::string_view name, glm::vec3& v) = 0;
    /// Also colours (r, g, b, a).
    virtual void Field(std::string_view name, glm::vec4& v) = 0;
    virtual void Field(std::string_view name, glm::quat& v) = 0;
    virtual void Field(std::string_view name, AnimationCurve& v) = 0;
    virtual void Field(std::string_view name, RefField& v) = 0;
    virtual void Field(std::string_view name, ListField& v) = 0;
    virtual void Field(std::string_view name, StructField& v) = 0;
    /// Layer masks; a visitor that does not tell them apart sees their bits as an integer.
    virtual void Field(std::string_view name, LayerMask& v) { Field(name, v.value); }

    template <class T>
    void operator()(std::string_view name, T& value);
};

namespace detail {

template <class T>
class RefFieldOf final : public RefField {
public:
    explicit RefFieldOf(Ref<T>& ref) : _ref(ref) {}
    Object* Get() const override {
        T* p = _ref.get();
        if constexpr (std::is_base_of_v<Object, T>) {
            return p;
        } else {
            return dynamic_cast<Object*>(p);
        }
    }
    bool Set(Object* target) override {
        if (!target) {
            _ref.Reset();
            return true;
        }
        T* typed = dynamic_cast<T*>(target);
        if (!typed) return false;
        _ref.Reset(typed);
        return true;
    }
    const std::type_info& TargetType() const override { return typeid(T); }
    bool Accepts(const Object* candidate) const override {
        return dynamic_cast<const T*>(candidate) != nullptr;
    }
    bool WantsGameObject() const override { return std::is_same_v<T, GameObject>; }

private:
    Ref<T>& _ref;
};

template <class T>
class ListFieldOf final : public ListField {
public:
    explicit ListFieldOf(std::vector<T>& list) : _list(list) {}
    size_t Size() const override { return _list.size(); }
    void Resize(size_t n) override { _list.resize(n); }
    void VisitElement(FieldVisitor& visitor, size_t i) override {
        if constexpr (std::is_same_v<T, bool>) {
            bool b = _list[i];
            visitor("", b);
            _list[i] = b;
        } else {
            visitor("", _list[i]);
        }
    }

private:
    std::vector<T>& _list;
};

template <class T>
class StructFieldOf final : public StructField {
public:
    explicit StructFieldOf(T& value) : _value(value) {}
    void VisitFields(FieldVisitor& visitor) override { _value.Fields(visitor); }

private:
    T& _value;
};

}  // namespace detail

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
    if constexpr (std::is_enum_v<T>) {
        int asInt = static_cast<int>(value);
        Field(name, asInt);
        value = static_cast<T>(asInt);
    } else if constexpr (IsRef<T>::value) {
        detail::RefFieldOf<typename IsRef<T>::Target> field(value);
        Field(name, static_cast<RefField&>(field));
    } else if constexpr (IsVector<T>::value) {
        detail::ListFieldOf<typename IsVector<T>::Element> field(value);
        Field(name, static_cast<ListField&>(field));
    } else if constexpr (HasFields<T> && !std::is_base_of_v<Object, T>) {
        detail::StructFieldOf<T> field(value);
        Field(name, static_cast<StructField&>(field));
    } else {
        Field(name, value);
    }
}

}  // namespace engine
