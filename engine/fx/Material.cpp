/*
 * Holds a material's shader, named floats, colours and keywords in small lists searched from the
 * front. Setters overwrite the first entry of that name or append a new one. Create leaves the
 * material in the keeping of the current engine's FxAssets module, while Clone hands its copy to
 * the caller.
 */
#include "engine/fx/Material.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
const TypeRegistration<Material> kMaterialType{"Material"};
}

void MaterialFloat::Fields(FieldVisitor& f) {
    f("name", name);
    f("value", value);
}

void MaterialColor::Fields(FieldVisitor& f) {
    f("name", name);
    f("value", value);
}

Material::Material() : Material("Material") {}

Material::Material(std::string name, const Color& color) {
    SetName(std::move(name));
    SetColor(color);
}

// The base class's fields go first. The strings are the names the visitor sees, whatever the
// members are called.
void Material::Fields(FieldVisitor& f) {
    Object::Fields(f);
    f("shader", shader);
    f("colors", _colors);
    f("floats", _floats);
    f("keywords", _keywords);
    f("renderQueue", _renderQueue);
}

// Needs a current engine. The caller gets a plain pointer and must not delete it.
Material* Material::Create(std::string name, const Color& color) {
    return Engine::Current().Module<FxAssets>().Keep(std::make_unique<Material>(std::move(name), color));
}

// Whole lists are assigned, so the colour entry set by the default constructor does not linger in
// the copy. A new member has to be added here as well as in Fields. Cloning a clone appends the
// suffix again.
std::unique_ptr<Material> Material::Clone() const {
    auto copy = std::make_unique<Material>();
    copy->SetName(name() + " (Instance)");
    copy->shader = shader;
    copy->_floats = _floats;
    copy->_colors = _colors;
    copy->_keywords = _keywords;
    copy->_renderQueue = _renderQueue;
    return copy;
}

Color Material::GetColor(std::string_view property) const {
    for (const MaterialColor& c : _colors)
        if (c.name == property) return c.value;
    // A missing colour reads the same as one stored with this value; HasProperty tells them apart.
    return Color{0.0f};
}

void Material::SetColor(std::string_view property, const Color& value) {
    for (MaterialColor& c : _colors) {
        if (c.name == property) {
            c.value = value;
            return;
        }
    }
    _colors.push_back({std::string(property), value});
}

float Material::GetFloat(std::string_view property) const {
    for (const MaterialFloat& p : _floats)
        if (p.name == property) return p.value;
    return 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    for (MaterialFloat& p : _floats) {
        if (p.name == property) {
            p.value = value;
            return;
        }
    }
    _floats.push_back({std::string(property), value});
}

// Floats and colours are separate lists, so one name can be in both. Keywords do not count as
// properties.
bool Material::HasProperty(std::string_view property) const {
    for (const MaterialFloat& p : _floats)
        if (p.name == property) return true;
    for (const MaterialColor& c : _colors)
        if (c.name == property) return true;
    return false;
}

void Material::EnableKeyword(std::string_view keyword) {
    // The check keeps this call from adding duplicates, which matters because DisableKeyword
    // erases just the first match.
    if (!IsKeywordEnabled(keyword)) _keywords.emplace_back(keyword);
}

void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::find(_keywords.begin(), _keywords.end(), keyword);
    if (it != _keywords.end()) _keywords.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

}  // namespace engine
