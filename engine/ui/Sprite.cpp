/*
 * Makes sprites from a name and size or from an image file, of which it reads at most the PNG
 * header and no pixels. LoadFile builds on Create with size 0 and fills in the size once the
 * header has passed its checks. Load goes through the current engine's UIModule instead.
 */
#include "engine/ui/Sprite.h"

#include <array>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/EventSystem.h"

namespace engine {

namespace {
const TypeRegistration<Sprite> kSpriteType{"Sprite"};

uint32_t BigEndian32(const unsigned char* p) {
    // Each byte is widened to 32 bits before its shift, since a plain int could overflow when the
    // first byte is 128 or more. The bytes 0, 0, 2, 128 give 2 * 256 + 128 = 640.
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
}  // namespace

std::unique_ptr<Sprite> Sprite::Create(std::string name, glm::vec2 size) {
    auto sprite = std::make_unique<Sprite>();
    sprite->SetName(std::move(name));
    sprite->size = size;
    return sprite;
}

std::unique_ptr<Sprite> Sprite::LoadFile(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    // With the error_code overload a failed query gives false instead of an exception, so it
    // counts as a missing file.
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = "file not found";
        return nullptr;
    }
    auto sprite = Create(file.stem().string(), glm::vec2(0.0f));
    sprite->texturePath = file;
    if (file.extension() == ".png") {
        // Signature, then the IHDR chunk: length, type, width, height (big-endian).
        static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // 24 bytes reach exactly to the end of the height: 8 of signature, 4 of length, 4 of type,
        // then the width at offset 16 and the height at 20. A shorter file fails the gcount test.
        std::array<unsigned char, 24> header{};
        std::ifstream in(file, std::ios::binary);
        in.read(reinterpret_cast<char*>(header.data()), static_cast<std::streamsize>(header.size()));
        if (in.gcount() != static_cast<std::streamsize>(header.size()) ||
            !std::equal(kSignature.begin(), kSignature.end(), header.begin()) ||
            std::string_view(reinterpret_cast<const char*>(header.data() + 12), 4) != "IHDR") {
            if (error) {
                *error = "not a valid PNG file";
            } else {
                Log::Error("Sprite: not a valid PNG file: {}", file.string());
            }
            return nullptr;
        }
        sprite->size = glm::vec2(static_cast<float>(BigEndian32(header.data() + 16)),
                                 static_cast<float>(BigEndian32(header.data() + 20)));
    }
    return sprite;
}

Sprite* Sprite::Load(std::string_view resourcePath) {
    return Engine::Current().Module<UIModule>().LoadSprite(std::string(resourcePath));
}

}  // namespace engine
