/*
 * Bakes a TrueType file into one texture and answers layout questions from the metrics kept beside
 * it. Until Load succeeds the glyph table is all zeros, so widths come out as 0. After that,
 * LineWidth walks a text with NextCodePoint and sums the advances from GlyphOf.
 */
#include "app/window/Font.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "app/window/GlProgram.h"

Font::~Font() {
    if (_texture) glDeleteTextures(1, &_texture);
}

std::filesystem::path Font::DefaultFile() {
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

bool Font::Load(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (data.empty() || !stbtt_InitFont(&info, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0)))
        return false;
    std::vector<unsigned char> coverage(static_cast<size_t>(ATLAS) * ATLAS);
    // A positive result means every character fitted the atlas; zero or less means some did not.
    if (stbtt_BakeFontBitmap(data.data(), 0, BAKED_SIZE, coverage.data(), ATLAS, ATLAS, FIRST, COUNT,
                             _chars.data()) <= 0)
        return false;
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, BAKED_SIZE);
    _ascent = static_cast<float>(ascent) * scale;
    // descent is negative, below the baseline, so subtracting it adds to the height.
    _lineHeight = static_cast<float>(ascent - descent + gap) * scale;
    std::vector<unsigned char> rgba(coverage.size() * 4, 255);
    for (size_t i = 0; i < coverage.size(); ++i) rgba[i * 4 + 3] = coverage[i];
    _texture = MakeTexture(ATLAS, ATLAS, rgba.data());
    return true;
}

char32_t Font::NextCodePoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80) return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) return U'?';
    // Keeps the lead byte's payload bits: mask 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. 0xC3
    // 0xA9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        // `at` stays on the offending byte, so that byte is read next as a lead of its own.
        if (at >= text.size() || (byte(at) & 0xC0) != 0x80) return U'?';
        cp = (cp << 6) | (byte(at++) & 0x3F);
    }
    return cp;
}

Font::Glyph Font::GlyphOf(char32_t codePoint, float size) const {
    if (codePoint < FIRST || codePoint >= static_cast<char32_t>(FIRST + COUNT)) codePoint = U'?';
    const stbtt_bakedchar& c = _chars[codePoint - FIRST];
    // Size 32 halves the offsets and the advance; texture coordinates do not depend on the size.
    const float k = size / BAKED_SIZE;
    const float inv = 1.0f / static_cast<float>(ATLAS);
    return {{c.xoff * k, c.yoff * k},
            {(c.xoff + static_cast<float>(c.x1 - c.x0)) * k, (c.yoff + static_cast<float>(c.y1 - c.y0)) * k},
            {static_cast<float>(c.x0) * inv, static_cast<float>(c.y0) * inv},
            {static_cast<float>(c.x1) * inv, static_cast<float>(c.y1) * inv},
            c.xadvance * k};
}

float Font::LineWidth(std::string_view line, float size) const {
    float width = 0.0f;
    for (size_t at = 0; at < line.size();) width += GlyphOf(NextCodePoint(line, at), size).advance;
    return width;
}
