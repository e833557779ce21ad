#pragma once

#include <epoxy/gl.h>

#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/window/Font.h"
#include "app/window/SpriteBatch.h"
#include "engine/core/Engine.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class Canvas;
class GameObject;
class Sprite;
}  // namespace engine

/// Draws the user interface over the world: the root canvases in sorting order, each object of a canvas
/// in hierarchy order (later siblings on top), as hit testing sees them. Images draw their sprite's PNG
/// (white without one) tinted by their colour, filled images only their fill amount; texts draw with the
/// packaged font at their size on the canvas. Canvas groups fade what is below them.
class UiRenderer {
public:
    ~UiRenderer();
    bool Init(SpriteBatch* batch, Font* font);
    void Draw(engine::Engine& engine, int width, int height);

    /// Shapes for overlays drawn in screen pixels (origin bottom-left), between `Begin` and `End`.
    void Begin(int width, int height);
    void FillRect(const engine::Rect& rect, const engine::Color& color);
    void DrawText(std::string_view text, const engine::Rect& rect, float size, engine::TextAnchor alignment,
                  const engine::Color& color);
    void End();

private:
    void DrawCanvas(const engine::GameObject& go, float alpha);
    void DrawImage(const engine::Image& image, float alpha);
    void DrawFilled(const engine::Image& image, const engine::Rect& rect, GLuint texture, const engine::Color& color);
    void DrawRadial(const engine::Rect& rect, float amount, float startDegrees, bool clockwise, GLuint texture,
                    const engine::Color& color);
    void DrawUv(const engine::Rect& rect, glm::vec2 uvMin, glm::vec2 uvMax, GLuint texture, const engine::Color& color);
    GLuint TextureOf(const engine::Sprite* sprite);

    SpriteBatch* _batch = nullptr;
    Font* _font = nullptr;
    std::vector<engine::Canvas*> _canvases;
    std::unordered_map<int, GLuint> _textures;  // by sprite instance id; 0 when the file did not load
};
