/*
 * Walks the canvas hierarchy and turns images and texts into textured quads and triangles for a
 * shared SpriteBatch. Draw gathers the root canvases of the registered graphics, sorts them, and
 * between Begin and End descends through each with DrawCanvas, which carries the accumulated alpha
 * down. Images go through TextureOf and then DrawUv, or DrawFilled and DrawRadial for partial
 * fills; texts are laid out glyph by glyph in DrawText. Nothing tests depth, so the order of
 * submission alone decides what lies on top. Init must come first, since the other methods use the
 * batch and font it stores.
 */
#include "app/window/UiRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <stb/stb_image.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"

using namespace engine;

namespace {

// Segments for a full turn; a partial fill uses a share of them, so half a turn gets 24 steps of
// 7.5 degrees.
constexpr int kRadialSegments = 48;

SpriteBatch::Vertex V(float x, float y, float u, float v, const Color& c) {
    return {{x, y, 0.0f}, {u, v}, c};
}

// Multiplies the enabled groups on this one object, giving 1 when it has none; DrawCanvas brings
// in the ancestors' share.
float CanvasGroupAlpha(const GameObject& go) {
    float alpha = 1.0f;
    for (const auto& c : go.components())
        if (const auto* group = dynamic_cast<const CanvasGroup*>(c.get()); group && group->enabled())
            alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
    return alpha;
}

// Where a ray from the centre of a rectangle at `degrees` (0 up, counter-clockwise) leaves it.
glm::vec2 RimPoint(const Rect& rect, float degrees) {
    const float a = degrees * Mathf::Deg2Rad;
    const glm::vec2 dir(-std::sin(a), std::cos(a));
    const glm::vec2 half = rect.size() * 0.5f;
    // The ray stops at whichever side it meets first, hence the smaller t. In a 200 by 100
    // rectangle at 45 degrees, the sides allow about 141 and 71, so the point lies 50 left of and
    // 50 above the centre. A direction component near zero is skipped, as dividing by it would
    // blow up.
    float t = 1e9f;
    if (std::fabs(dir.x) > 1e-6f) t = std::min(t, half.x / std::fabs(dir.x));
    if (std::fabs(dir.y) > 1e-6f) t = std::min(t, half.y / std::fabs(dir.y));
    return rect.center() + dir * t;
}

}  // namespace

UiRenderer::~UiRenderer() {
    for (auto& [id, texture] : _textures)
        if (texture) glDeleteTextures(1, &texture);
}

// Both pointers are borrowed: the destructor deletes only the sprite textures, so the batch and
// font must outlive their use here.
bool UiRenderer::Init(SpriteBatch* batch, Font* font) {
    _batch = batch;
    _font = font;
    _canvases.reserve(32);
    return true;
}

GLuint UiRenderer::TextureOf(const Sprite* sprite) {
    if (!sprite || sprite->texturePath.empty()) return _batch->white();
    auto it = _textures.find(sprite->GetInstanceID());
    // A stored 0 marks a picture that failed to load, so the file is tried and the warning logged
    // just once per sprite.
    if (it != _textures.end()) return it->second ? it->second : _batch->white();
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image deliver four bytes per pixel whatever the file holds; `channels`
    // only reports the file's own count.
    unsigned char* pixels = stbi_load(sprite->texturePath.c_str(), &w, &h, &channels, 4);
    GLuint texture = 0;
    if (pixels) {
        texture = MakeTexture(w, h, pixels);
        stbi_image_free(pixels);
    } else {
        Log::Warning("window: cannot read the picture \"{}\"", sprite->texturePath.string());
    }
    _textures.emplace(sprite->GetInstanceID(), texture);
    return texture ? texture : _batch->white();
}

void UiRenderer::Begin(int width, int height) {
    glViewport(0, 0, width, height);
    // With the depth test off, later quads cover earlier ones, and blending expects colours not
    // yet multiplied by their alpha. End leaves these states as set.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    _batch->Begin(glm::ortho(0.0f, static_cast<float>(width), 0.0f, static_cast<float>(height), -1.0f, 1.0f));
}

void UiRenderer::End() { _batch->Flush(); }

void UiRenderer::Draw(Engine& engine, int width, int height) {
    UIModule* ui = engine.FindModule<UIModule>();
    if (!ui) return;
    // Clearing a member vector keeps its capacity, so a steady set of canvases needs no new
    // allocation here.
    _canvases.clear();
    for (Graphic* g : ui->graphics()) {
        Canvas* canvas = g->canvas();
        if (!canvas) continue;
        canvas = canvas->rootCanvas();
        // Many graphics share a root canvas, and adding it twice would draw its whole tree twice.
        if (std::find(_canvases.begin(), _canvases.end(), canvas) == _canvases.end()) _canvases.push_back(canvas);
    }
    if (_canvases.empty()) return;
    // A stable sort keeps canvases of equal sortingOrder in the order their graphics were first
    // met, so overlapping ones don't swap places through sorting.
    std::stable_sort(_canvases.begin(), _canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Begin(width, height);
    for (const Canvas* canvas : _canvases)
        if (canvas->isActiveAndEnabled()) DrawCanvas(*canvas->gameObject(), 1.0f);
    End();
}

void UiRenderer::DrawCanvas(const GameObject& go, float alpha) {
    if (!go.activeInHierarchy()) return;
    // Alpha multiplies down the tree: a group at 0.5 inside another at 0.5 draws its contents at
    // 0.25. At 0 the whole subtree is skipped.
    alpha *= CanvasGroupAlpha(go);
    if (alpha <= 0.0f) return;
    for (const auto& c : go.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (const auto* image = dynamic_cast<const Image*>(c.get())) {
            DrawImage(*image, alpha);
        } else if (const auto* text = dynamic_cast<const Text*>(c.get())) {
            if (const RectTransform* rt = text->rectTransform())
                DrawText(text->text, rt->GetWorldRect(), static_cast<float>(text->fontSize) * rt->pixelScale().y,
                         text->alignment, text->color * glm::vec4(1.0f, 1.0f, 1.0f, alpha));
        } else if (const auto* meshText = dynamic_cast<const MeshText*>(c.get())) {
            if (const RectTransform* rt = meshText->rectTransform()) {
                const Rect rect = rt->GetWorldRect();
                float size = meshText->fontSize * rt->pixelScale().y;
                if (meshText->enableAutoSizing && _font->loaded()) {
                    const float width = _font->LineWidth(meshText->text, size);
                    // Auto sizing only ever shrinks: text measuring 300 in a rectangle 200 wide
                    // goes from size 30 to 20. The test for a positive width guards the division.
                    if (width > rect.width && width > 0.0f) size *= rect.width / width;
                }
                DrawText(meshText->text, rect, size, meshText->alignment,
                         meshText->color * glm::vec4(1.0f, 1.0f, 1.0f, alpha));
            }
        }
    }
    // Children come after the object's own graphics, and siblings in order, so they paint over
    // what precedes them.
    for (const Transform* child : go.transform()->children()) DrawCanvas(*child->gameObject(), alpha);
}

void UiRenderer::DrawUv(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, GLuint texture, const Color& color) {
    // Pictures are stored top row first: the top of the rectangle reads v = uvMin.y.
    _batch->Quad(texture, V(r.xMin(), r.yMin(), uvMin.x, uvMax.y, color), V(r.xMax(), r.yMin(), uvMax.x, uvMax.y, color),
                 V(r.xMax(), r.yMax(), uvMax.x, uvMin.y, color), V(r.xMin(), r.yMax(), uvMin.x, uvMin.y, color));
}

void UiRenderer::FillRect(const Rect& rect, const Color& color) {
    DrawUv(rect, {0.0f, 0.0f}, {1.0f, 1.0f}, _batch->white(), color);
}

void UiRenderer::DrawImage(const Image& image, float alpha) {
    const RectTransform* rt = image.rectTransform();
    if (!rt) return;
    Rect rect = rt->GetWorldRect();
    const Sprite* sprite = image.sprite.get();
    // Fits the picture inside the rectangle and keeps the centre: a square sprite in a 200 by 100
    // rectangle is drawn 100 by 100, moved 50 to the right. The size checks keep both divisions
    // away from zero.
    if (image.preserveAspect && sprite && sprite->size.x > 0.0f && sprite->size.y > 0.0f && rect.height > 0.0f) {
        const float aspect = sprite->size.x / sprite->size.y;
        const glm::vec2 c = rect.center();
        if (rect.width / rect.height > aspect) rect.width = rect.height * aspect;
        else rect.height = rect.width / aspect;
        rect.x = c.x - rect.width * 0.5f;
        rect.y = c.y - rect.height * 0.5f;
    }
    Color color = image.color;
    color.w *= alpha;
    const GLuint texture = TextureOf(sprite);
    if (image.type == ImageType::Filled) DrawFilled(image, rect, texture, color);
    else DrawUv(rect, {0.0f, 0.0f}, {1.0f, 1.0f}, texture, color);
}

void UiRenderer::DrawFilled(const Image& image, const Rect& rect, GLuint texture, const Color& color) {
    const float amount = image.fillAmount();
    if (amount <= 0.0f) return;
    switch (image.fillMethod) {
        case FillMethod::Horizontal: {
            Rect part = rect;
            part.width = rect.width * amount;
            // Origin 1 fills from the right. With amount 0.25 and width 200, the part is 50 wide
            // at offset 150 and reads u from 0.75 to 1, so the picture is uncovered rather than
            // squeezed.
            if (image.fillOrigin == 1) part.x = rect.xMax() - part.width;
            const float u0 = (part.x - rect.x) / std::max(rect.width, 1e-6f);
            DrawUv(part, {u0, 0.0f}, {u0 + amount, 1.0f}, texture, color);
            return;
        }
        case FillMethod::Vertical: {
            Rect part = rect;
            part.height = rect.height * amount;
            // Origin 1 fills from the top: with amount 0.25 the part starts at 0.75 of the height,
            // so vBottom is 0.25 and v runs from 0 to 0.25.
            if (image.fillOrigin == 1) part.y = rect.yMax() - part.height;
            // v runs from the top (0) to the bottom (1).
            const float vBottom = 1.0f - (part.y - rect.y) / std::max(rect.height, 1e-6f);
            DrawUv(part, {0.0f, vBottom - amount}, {1.0f, vBottom}, texture, color);
            return;
        }
        default: {
            // Origins: 0 bottom, 1 right, 2 top, 3 left; angles counted counter-clockwise from up.
            static constexpr float kOriginDegrees[4] = {180.0f, 270.0f, 0.0f, 90.0f};
            const float start = kOriginDegrees[std::clamp(image.fillOrigin, 0, 3)];
            DrawRadial(rect, amount, start, image.fillClockwise, texture, color);
            return;
        }
    }
}

void UiRenderer::DrawRadial(const Rect& rect, float amount, float startDegrees, bool clockwise, GLuint texture,
                            const Color& color) {
    // Angles grow counter-clockwise, so a clockwise fill sweeps through negative degrees.
    const float sweep = 360.0f * amount * (clockwise ? -1.0f : 1.0f);
    // Rounding up and the floor of 1 keep small fills visible: amount 0.01 gives 0.48, hence one
    // segment of 3.6 degrees.
    const int segments = std::max(1, static_cast<int>(std::ceil(kRadialSegments * amount)));
    const glm::vec2 c = rect.center();
    // Texture coordinates come from the position within the full rectangle, so the picture stays
    // still while the sweep uncovers it.
    auto uvOf = [&](glm::vec2 p) {
        return glm::vec2((p.x - rect.x) / std::max(rect.width, 1e-6f), 1.0f - (p.y - rect.y) / std::max(rect.height, 1e-6f));
    };
    const glm::vec2 uvc = uvOf(c);
    glm::vec2 prev = RimPoint(rect, startDegrees);
    for (int i = 1; i <= segments; ++i) {
        const glm::vec2 next = RimPoint(rect, startDegrees + sweep * static_cast<float>(i) / static_cast<float>(segments));
        const glm::vec2 uvp = uvOf(prev), uvn = uvOf(next);
        _batch->Triangle(texture, V(c.x, c.y, uvc.x, uvc.y, color), V(prev.x, prev.y, uvp.x, uvp.y, color),
                         V(next.x, next.y, uvn.x, uvn.y, color));
        prev = next;
    }
}

void UiRenderer::DrawText(std::string_view text, const Rect& rect, float size, TextAnchor alignment,
                          const Color& color) {
    if (!_font->loaded() || text.empty() || size <= 0.0f) return;
    const int anchor = static_cast<int>(alignment);
    // Anchors count row by row from the top left, three to a row: 4 gives column 1, row 1, the
    // centre, and 8 gives the bottom right.
    const int column = anchor % 3, row = anchor / 3;
    int lines = 1;
    // A trailing newline counts as one more, empty line and so shifts centred and bottom-aligned
    // text.
    for (char ch : text) lines += ch == '\n';
    const float lineHeight = _font->LineHeight(size);
    const float block = lineHeight * static_cast<float>(lines);
    // The top edge of the text block, with y pointing up. Two lines of height 20 centred on y =
    // 100 make a block of 40 that starts at 120 and ends at 80.
    float top = row == 0 ? rect.yMax() : row == 1 ? rect.center().y + block * 0.5f : rect.yMin() + block;
    size_t start = 0;
    for (int i = 0; i < lines; ++i) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        const float width = _font->LineWidth(line, size);
        // Each line is measured and aligned by itself, so centred lines of different lengths start
        // at different places.
        float pen = column == 0 ? rect.xMin() : column == 1 ? rect.center().x - width * 0.5f : rect.xMax() - width;
        const float baseline = top - _font->Ascent(size) - lineHeight * static_cast<float>(i);
        // The loop has no increment of its own: NextCodePoint moves `at` past the bytes it reads.
        for (size_t at = 0; at < line.size();) {
            const Font::Glyph g = _font->GlyphOf(Font::NextCodePoint(line, at), size);
            const float x0 = pen + g.min.x, x1 = pen + g.max.x;
            // Glyph boxes measure y downwards from the baseline, so max.y gives the lower edge: a
            // box from -10 to 2 spans baseline - 2 to baseline + 10.
            const float y0 = baseline - g.max.y, y1 = baseline - g.min.y;
            // A glyph without width adds no quad but still advances the pen.
            if (x1 > x0)
                _batch->Quad(_font->texture(), V(x0, y0, g.uvMin.x, g.uvMax.y, color), V(x1, y0, g.uvMax.x, g.uvMax.y, color),
                             V(x1, y1, g.uvMax.x, g.uvMin.y, color), V(x0, y1, g.uvMin.x, g.uvMin.y, color));
            pen += g.advance;
        }
        // After the last line this may point past the text, but the line count ends the loop
        // before substr could throw on it.
        start = end + 1;
    }
}
