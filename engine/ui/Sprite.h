#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Object.h"

namespace engine {

/// A picture for the user interface: a texture file and its size in pixels. Headless it holds only its
/// description; the window loads and draws the texture.
class Sprite : public Object {
public:
    /// The image file (empty for sprites made in code).
    std::filesystem::path texturePath;
    /// Size of the picture in pixels.
    glm::vec2 size{0.0f, 0.0f};
    /// Pivot, 0..1 on each axis (centre by default).
    glm::vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100.0f;

    /// A sprite made in code, owned by the caller.
    static std::unique_ptr<Sprite> Create(std::string name, glm::vec2 size);
    /// Reads an image file (PNG: its size comes from the header; other files: size 0). Nullptr when
    /// the file does not exist or a PNG header is damaged; then `error`, when given, says why, else a
    /// damaged file is logged as an error naming it.
    static std::unique_ptr<Sprite> LoadFile(const std::filesystem::path& file, std::string* error = nullptr);
    /// The sprite at a resource path without extension ("Sprites/I18n/EN" reads
    /// assets/Resources/Sprites/I18n/EN.png), loaded once per engine run and owned by the engine;
    /// nullptr when there is none.
    static Sprite* Load(std::string_view resourcePath);
};

}  // namespace engine
