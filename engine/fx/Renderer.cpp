/*
 * Manages the materials of renderers and finds the mesh to draw. Shared entries stay as assigned
 * until material() or materials() is called, which swaps them for clones held in _copies; later
 * calls recognise those clones and return them unchanged.
 */
#include "engine/fx/Renderer.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
const TypeRegistration<Renderer, Component> kRendererType{"Renderer"};
const TypeRegistration<MeshFilter, Component> kMeshFilterType{"MeshFilter"};
const TypeRegistration<MeshRenderer, Renderer> kMeshRendererType{"MeshRenderer"};
const TypeRegistration<SkinnedMeshRenderer, Renderer> kSkinnedType{"SkinnedMeshRenderer"};
}  // namespace

void Renderer::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("materials", _sharedMaterials);
}

Material* Renderer::sharedMaterial() const {
    return _sharedMaterials.empty() ? nullptr : _sharedMaterials.front().get();
}

void Renderer::SetSharedMaterial(Material* m) {
    // Replaces the first entry alone; further materials keep their places.
    if (_sharedMaterials.empty()) {
        _sharedMaterials.emplace_back(m);
    } else {
        _sharedMaterials.front() = m;
    }
}

bool Renderer::OwnsCopy(const Material* m) const {
    return std::any_of(_copies.begin(), _copies.end(), [m](const auto& c) { return c.get() == m; });
}

std::vector<Material*> Renderer::materials() {
    std::vector<Material*> out;
    out.reserve(_sharedMaterials.size());
    for (Ref<Material>& entry : _sharedMaterials) {
        Material* m = entry.get();
        // Null entries stay null in the result, so positions match the shared list. If one
        // material appears twice, the two entries get separate clones.
        if (m && !OwnsCopy(m)) {
            _copies.push_back(m->Clone());
            m = _copies.back().get();
            entry = m;
        }
        out.push_back(m);
    }
    return out;
}

Material* Renderer::material() {
    if (_sharedMaterials.empty()) return nullptr;
    Material* m = _sharedMaterials.front().get();
    // Clones the first entry alone, leaving the others shared until materials() is called.
    if (m && !OwnsCopy(m)) {
        _copies.push_back(m->Clone());
        m = _copies.back().get();
        _sharedMaterials.front() = m;
    }
    return m;
}

void Renderer::SetMaterials(const std::vector<Material*>& list) {
    _sharedMaterials.assign(list.begin(), list.end());
}

void MeshFilter::Fields(FieldVisitor& f) {
    Component::Fields(f);
    f("mesh", sharedMesh);
    f("primitive", primitive);
}

Mesh* MeshFilter::mesh() const {
    if (Mesh* m = sharedMesh.get()) return m;
    // Reached when no mesh is set or the referenced one is gone.
    return Mesh::Primitive(primitive);
}

Mesh* MeshRenderer::mesh() const {
    const MeshFilter* filter = GetComponent<MeshFilter>();
    return filter ? filter->mesh() : nullptr;
}

void SkinnedMeshRenderer::Fields(FieldVisitor& f) {
    Renderer::Fields(f);
    f("mesh", sharedMesh);
    f("bones", bones);
    f("rootBone", rootBone);
}

bool Renderer::ResetForReuse() {
    if (!Component::ResetForReuse()) return false;
    // Destroys the clones, so pointers obtained from material() or materials() must not be used
    // after this.
    _copies.clear();
    return true;
}

}  // namespace engine
