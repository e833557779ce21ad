#pragma once

#include <epoxy/gl.h>

#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "app/window/GlProgram.h"
#include "app/window/SpriteBatch.h"
#include "engine/core/Engine.h"
#include "engine/math/Color.h"

namespace engine {
class Camera;
class Mesh;
class ParticleSystem;
}  // namespace engine

/// Draws the world through the main camera: every enabled renderer's mesh in its material's colour
/// under one directional light, then the particles as camera-facing quads.
class SceneRenderer {
public:
    /// The light's direction of travel (down, and forward across the course).
    static constexpr glm::vec3 LIGHT_DIRECTION{0.3f, -1.0f, 0.45f};
    /// The light a surface facing away from the light still gets.
    static constexpr float AMBIENT = 0.55f;

    ~SceneRenderer();
    bool Init(SpriteBatch* batch);
    /// Clears to the camera's background and draws the scene into a viewport of `width` × `height`.
    void Draw(engine::Engine& engine, int width, int height);

    /// The colour a surface of `color` facing `normal` gets from the light.
    static engine::Color Shade(const engine::Color& color, const glm::vec3& normal);

private:
    struct GpuMesh {
        int meshId = 0;
        GLuint vao = 0;
        GLuint vbo = 0;
        GLuint ebo = 0;
        GLsizei indexCount = 0;
    };
    struct DrawItem {
        const GpuMesh* mesh;
        glm::mat4 model;
        engine::Color color;
    };

    const GpuMesh* Upload(const engine::Mesh& mesh);
    void CollectObjects(engine::Engine& engine);
    void DrawMeshes(const glm::mat4& viewProjection);
    void DrawParticles(const engine::Camera& camera, const glm::mat4& viewProjection);

    SpriteBatch* _batch = nullptr;
    GlProgram _program;
    GLint _mvpLocation = -1;
    GLint _normalLocation = -1;
    GLint _colorLocation = -1;
    GLint _lightLocation = -1;
    GLint _ambientLocation = -1;
    GLuint _particleTexture = 0;
    std::unordered_map<const engine::Mesh*, GpuMesh> _meshes;
    std::vector<DrawItem> _opaque;
    std::vector<DrawItem> _transparent;
    std::vector<const engine::ParticleSystem*> _particles;
};
