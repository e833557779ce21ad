#pragma once

#include <epoxy/gl.h>

#include <vector>

#include <glm/glm.hpp>

#include "app/window/GlProgram.h"

/// Textured, coloured triangles drawn in batches: the particles' billboards and every picture and
/// glyph of the user interface. Switching the texture draws what was batched before.
class SpriteBatch {
public:
    struct Vertex {
        glm::vec3 position;
        glm::vec2 uv;
        glm::vec4 color;
    };

    ~SpriteBatch();
    bool Init();

    /// Starts a batch with this projection (clip = projection × position).
    void Begin(const glm::mat4& projection);
    /// A quad of four corners in order around it (uv of each corner given).
    void Quad(GLuint texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d);
    void Triangle(GLuint texture, const Vertex& a, const Vertex& b, const Vertex& c);
    /// Draws what is batched.
    void Flush();

    /// A 1×1 white texture, for untextured shapes.
    GLuint white() const { return _white; }

private:
    void Use(GLuint texture);

    GlProgram _program;
    GLint _projectionLocation = -1;
    GLuint _vao = 0;
    GLuint _vbo = 0;
    GLuint _white = 0;
    GLuint _texture = 0;
    glm::mat4 _projection{1.0f};
    std::vector<Vertex> _vertices;
};
