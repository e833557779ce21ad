#pragma once

#include <vector>

#include "game/character/MaterialInRenderer.h"
#include "game/character/Skin.h"
#include "game/core/KVBehaviour.h"

/// Recolours the character by putting a skin's three materials into chosen slots of its renderers.
class CharacterSkin : public KVBehaviour {
public:
    /// The character's skin colours, by skin number.
    std::vector<engine::Ref<Skin>> _skins;
    std::vector<MaterialInRenderer> _materialInRendererPart1;
    std::vector<MaterialInRenderer> _materialInRendererPart2;
    std::vector<MaterialInRenderer> _materialInRendererPart3;

    void Fields(engine::FieldVisitor& f) override;
    bool ResetForReuse() override { return KVBehaviour::ResetForReuse(); }

    void SetMaterials(Skin* newSkin);

private:
    static void SetMaterial(const MaterialInRenderer& slot, engine::Material* material);
};
