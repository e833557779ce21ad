/*
 * Gathers textured, tinted triangles in a CPU-side vector and sends them to OpenGL in as few draw
 * calls as texture changes allow. Begin stores the projection and empties the vector; Quad and
 * Triangle pass through Use, which flushes when the texture differs, and then append vertices.
 * Flush uploads and draws what has gathered, so the caller must end with it or the last run stays
 * undrawn. Init has to succeed first, with a GL context current.
 */
#include "app/window/SpriteBatch.h"

#include <cstddef>

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uProjection * vec4(aPosition, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace

SpriteBatch::~SpriteBatch() {
    if (_vbo) glDeleteBuffers(1, &_vbo);
    if (_vao) glDeleteVertexArrays(1, &_vao);
    if (_white) glDeleteTextures(1, &_white);
}

bool SpriteBatch::Init() {
    // A failed build returns before any GL object exists, so the handles stay 0 and the destructor
    // skips them.
    if (!_program.Build("sprites", kVertex, kFragment)) return false;
    _projectionLocation = _program.Uniform("uProjection");
    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glEnableVertexAttribArray(0);
    // The locations, sizes and offsets here must match both Vertex and the layout lines in
    // kVertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, color)));
    glBindVertexArray(0);
    const unsigned char white[4] = {255, 255, 255, 255};
    _white = MakeTexture(1, 1, white);
    _vertices.reserve(6 * 2048);
    return true;
}

void SpriteBatch::Begin(const glm::mat4& projection) {
    _projection = projection;
    _vertices.clear();
    _texture = 0;
}

void SpriteBatch::Use(GLuint texture) {
    // Turning 0 into the white texture before comparing lets untextured shapes share one batch.
    if (texture == 0) texture = _white;
    // The flush must come before `_texture` changes, because Flush binds whatever `_texture`
    // holds.
    if (texture != _texture && !_vertices.empty()) Flush();
    _texture = texture;
}

void SpriteBatch::Quad(GLuint texture, const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& d) {
    Use(texture);
    // The corners a, b, c, d become triangles a-b-c and a-c-d, sharing the diagonal a-c; corners
    // out of order would fold the quad.
    _vertices.push_back(a);
    _vertices.push_back(b);
    _vertices.push_back(c);
    _vertices.push_back(a);
    _vertices.push_back(c);
    _vertices.push_back(d);
}

void SpriteBatch::Triangle(GLuint texture, const Vertex& a, const Vertex& b, const Vertex& c) {
    Use(texture);
    _vertices.push_back(a);
    _vertices.push_back(b);
    _vertices.push_back(c);
}

void SpriteBatch::Flush() {
    if (_vertices.empty()) return;
    glUseProgram(_program.id());
    glUniformMatrix4fv(_projectionLocation, 1, GL_FALSE, &_projection[0][0]);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, _texture ? _texture : _white);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // A fresh store every draw, so the driver never waits for the previous draw to finish.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_vertices.size() * sizeof(Vertex)), _vertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(_vertices.size()));
    glBindVertexArray(0);
    _vertices.clear();
}
