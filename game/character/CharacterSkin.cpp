/*
 * Applies a skin by replacing materials in the character's renderers. SetMaterials pairs each of
 * the skin's three materials with its own list of slots, and SetMaterial fills one slot or leaves
 * it unchanged if it is unusable.
 */
#include "game/character/CharacterSkin.h"

#include "engine/core/Log.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

namespace {
const TypeRegistration<CharacterSkin, KVBehaviour> kType{"CharacterSkin"};
}

void CharacterSkin::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_skins", _skins);
    f("_materialInRendererPart1", _materialInRendererPart1);
    f("_materialInRendererPart2", _materialInRendererPart2);
    f("_materialInRendererPart3", _materialInRendererPart3);
}

void CharacterSkin::SetMaterials(Skin* newSkin) {
    // The skin is read without a null test, so callers must pass a real one.
    for (const MaterialInRenderer& slot : _materialInRendererPart1) SetMaterial(slot, newSkin->first.get());
    for (const MaterialInRenderer& slot : _materialInRendererPart2) SetMaterial(slot, newSkin->second.get());
    for (const MaterialInRenderer& slot : _materialInRendererPart3) SetMaterial(slot, newSkin->third.get());
}

void CharacterSkin::SetMaterial(const MaterialInRenderer& slot, Material* material) {
    if (!slot.renderer) return;
    // This is a copy of the list; changing one entry and handing the whole list back keeps the
    // other slots' materials.
    std::vector<Ref<Material>> materials = slot.renderer->sharedMaterials();
    // Bad skin data must not write past the renderer's material list.
    if (slot.materialIndex < 0 || static_cast<size_t>(slot.materialIndex) >= materials.size()) {
        // With two materials, indexes 0 and 1 pass, while 2 or -1 ends here.
        engine::Log::Error("CharacterSkin: no material {} on the renderer of '{}'", slot.materialIndex,
                           slot.renderer->gameObject()->name());
        return;
    }
    materials[static_cast<size_t>(slot.materialIndex)] = material;
    slot.renderer->SetMaterials(materials);
}
