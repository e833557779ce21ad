/*
 * Stores three materials as a data asset, which CharacterSkin puts into its three groups of slots.
 */
#include "game/character/Skin.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Skin, engine::DataAsset> kType{"Skin"};
}

void Skin::Fields(engine::FieldVisitor& f) {
    engine::DataAsset::Fields(f);
    f("first", first);
    f("second", second);
    f("third", third);
}
