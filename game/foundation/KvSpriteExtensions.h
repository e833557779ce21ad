#pragma once

#include <memory>

#include "engine/ui/Sprite.h"

/// Copies of sprites.
class KvSpriteExtensions {
public:
    /// A new sprite, owned by the caller, over the whole of the same picture, with its pivot at the centre.
    static std::unique_ptr<engine::Sprite> Duplicate(const engine::Sprite* sprite) {
        auto copy = engine::Sprite::Create(sprite->name(), sprite->size);
        copy->texturePath = sprite->texturePath;
        copy->pixelsPerUnit = sprite->pixelsPerUnit;
        copy->pivot = {0.5f, 0.5f};
        return copy;
    }
};
