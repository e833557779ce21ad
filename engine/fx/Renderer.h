#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"

namespace engine {

class Transform;

/// Base of the components that draw something with materials. `enabled` shows or hides it.
/// The shared list holds the materials as assigned (often assets used by many renderers);
/// `materials()` turns every entry into a copy owned by this renderer first, so that changing it
/// changes this renderer only. Headless they hold state; the window draws them.
class Renderer : public Component {
public:
    bool ReceivesFrameHooks() const override { return false; }
    /// Drops the material copies made for this renderer.
    bool ResetForReuse() override;
    void Fields(FieldVisitor& f) override;

    /// The materials as assigned, without copying.
    const std::vector<Ref<Material>>& sharedMaterials() const { return _sharedMaterials; }
    void SetSharedMaterials(const std::vector<Ref<Material>>& list) { _sharedMaterials = list; }
    /// The first shared material, or nullptr.
    Material* sharedMaterial() const;
    void SetSharedMaterial(Material* m);

    /// This renderer's own materials: every shared entry that is not yet a copy owned here is
    /// replaced by a copy first (named "<name> (Instance)"). The copies live as long as the renderer.
    std::vector<Material*> materials();
    /// The first of `materials()`, or nullptr.
    Material* material();
    /// Assigns the list as this renderer's materials (no copies are made).
    void SetMaterials(const std::vector<Ref<Material>>& list) { _sharedMaterials = list; }
    void SetMaterials(const std::vector<Material*>& list);
    void SetMaterial(Material* m) { SetSharedMaterial(m); }

private:
    bool OwnsCopy(const Material* m) const;

    std::vector<Ref<Material>> _sharedMaterials;
    std::vector<std::unique_ptr<Material>> _copies;
};

/// The mesh of its object, for a `MeshRenderer`: an asset mesh, or else one of the unit primitives.
class MeshFilter : public Component {
public:
    Ref<Mesh> sharedMesh;
    PrimitiveType primitive = PrimitiveType::None;

    bool ReceivesFrameHooks() const override { return false; }
    bool ResetForReuse() override { return Component::ResetForReuse(); }
    void Fields(FieldVisitor& f) override;

    /// `sharedMesh` when set, else the primitive's mesh, else nullptr.
    Mesh* mesh() const;
};

/// Draws the mesh of the `MeshFilter` on its object.
class MeshRenderer : public Renderer {
public:
    bool ResetForReuse() override { return Renderer::ResetForReuse(); }
    /// The mesh to draw, or nullptr when the object has no filter or the filter no mesh.
    Mesh* mesh() const;
};

/// Draws a mesh deformed by a skeleton of bone transforms (headless: just the data).
class SkinnedMeshRenderer : public Renderer {
public:
    Ref<Mesh> sharedMesh;
    std::vector<Ref<Transform>> bones;
    Ref<Transform> rootBone;

    bool ResetForReuse() override { return Renderer::ResetForReuse(); }
    void Fields(FieldVisitor& f) override;
};

}  // namespace engine
