#pragma once

#include <epoxy/gl.h>

#include <array>
#include <filesystem>
#include <string_view>

#include <glm/glm.hpp>

#include <stb/stb_truetype.h>

/// One font baked at one pixel size into a texture: the printable Latin-1 characters. Texts are laid
/// out by scaling the baked glyphs; other characters show as '?'.
class Font {
public:
    /// Pixel height the glyphs are baked at.
    static constexpr float BAKED_SIZE = 64.0f;
    static constexpr int FIRST = 32;
    static constexpr int COUNT = 224;  // up to U+00FF

    /// The packaged sans-serif font.
    static std::filesystem::path DefaultFile();

    ~Font();
    /// False when the file cannot be read or is not a font.
    bool Load(const std::filesystem::path& file);
    bool loaded() const { return _texture != 0; }
    GLuint texture() const { return _texture; }

    /// Width of one line of UTF-8 text at `size` pixels.
    float LineWidth(std::string_view line, float size) const;
    /// Distance from the top of a line to its baseline, and from line to line, at `size` pixels.
    float Ascent(float size) const { return _ascent * size / BAKED_SIZE; }
    float LineHeight(float size) const { return _lineHeight * size / BAKED_SIZE; }

    /// The glyph of a code point, with quad corners relative to the pen at `size` pixels (y down) and its
    /// texture coordinates; the pen moves by `advance`.
    struct Glyph {
        glm::vec2 min, max;
        glm::vec2 uvMin, uvMax;
        float advance;
    };
    Glyph GlyphOf(char32_t codePoint, float size) const;

    /// The next code point of UTF-8 `text` at `at`, which moves past it (malformed bytes read as '?').
    static char32_t NextCodePoint(std::string_view text, size_t& at);

private:
    static constexpr int ATLAS = 1024;
    GLuint _texture = 0;
    std::array<stbtt_bakedchar, COUNT> _chars{};
    float _ascent = BAKED_SIZE * 0.8f;
    float _lineHeight = BAKED_SIZE * 1.2f;
};
