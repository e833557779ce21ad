#pragma once

#include "engine/core/Fields.h"
#include "engine/fx/Renderer.h"

/// A material slot of one of the character's renderers.
struct MaterialInRenderer {
    engine::Ref<engine::Renderer> renderer;
    int materialIndex = 0;

    void Fields(engine::FieldVisitor& f) {
        f("renderer", renderer);
        f("materialIndex", materialIndex);
    }
};
