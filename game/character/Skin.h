#pragma once

#include "engine/assets/DataAsset.h"
#include "engine/fx/Material.h"

/// One skin colour of a character: the three materials that its renderers' chosen slots receive.
class Skin : public engine::DataAsset {
public:
    engine::Ref<engine::Material> first;
    engine::Ref<engine::Material> second;
    engine::Ref<engine::Material> third;

    void Fields(engine::FieldVisitor& f) override;
};
