#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {

class FieldVisitor;

struct MaterialFloat {
    std::string name;
    float value = 0.0f;
    void Fields(FieldVisitor& f);
};

struct MaterialColor {
    std::string name;
    Color value{1.0f};
    void Fields(FieldVisitor& f);
};

/// Surface settings of renderers: a shader name, named float and colour properties, keywords and a
/// render queue. Headless it holds them; the window reads them. The main colour is the property
/// "_Color" (white by default).
class Material : public Object {
public:
    Material();
    explicit Material(std::string name, const Color& color = Colors::white);

    std::string shader = "Standard";

    void Fields(FieldVisitor& f) override;

    /// A material owned by the engine for its whole run.
    static Material* Create(std::string name, const Color& color = Colors::white);
    /// A copy of every setting, named "<name> (Instance)"; the caller owns it.
    std::unique_ptr<Material> Clone() const;

    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    /// Unset colours read as (0, 0, 0, 0), unset floats as 0.
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, const Color& c);
    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);
    void SetInt(std::string_view property, int value) { SetFloat(property, static_cast<float>(value)); }
    bool HasProperty(std::string_view property) const;

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    const std::vector<std::string>& shaderKeywords() const { return _keywords; }

    /// The draw order; -1 means the shader's own (2000 for opaque surfaces).
    int renderQueue() const { return _renderQueue < 0 ? 2000 : _renderQueue; }
    void SetRenderQueue(int queue) { _renderQueue = queue; }

private:
    std::vector<MaterialFloat> _floats;
    std::vector<MaterialColor> _colors;
    std::vector<std::string> _keywords;
    int _renderQueue = -1;
};

/// Keeps the assets made at run time (materials, primitive meshes) for the life of the engine.
class FxAssets : public EngineModule {
public:
    explicit FxAssets(Engine&) {}

    template <class T>
    T* Keep(std::unique_ptr<T> asset) {
        T* raw = asset.get();
        _owned.push_back(std::move(asset));
        return raw;
    }

private:
    std::vector<std::unique_ptr<Object>> _owned;
};

}  // namespace engine
