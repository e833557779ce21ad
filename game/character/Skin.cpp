#include "game/character/Skin.h"

#include "engine/assets/Fields.h"
#include "engine/assets/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Skin, engine::DataAsset> kType{"Skin"};
}

void Skin::Fields(engine::FieldVisitor& f) {
    engine::DataAsset::Fields(f);
    f("first", first);
    f("second", second);
    f("third", third);
}
