/*
 * Draws one frame of the world: Draw clears the target, CollectObjects sorts the active components
 * into opaque, transparent and particle lists, and DrawMeshes and DrawParticles consume them in
 * that order. Upload copies mesh data to OpenGL buffers on first sight and keeps them in a cache
 * that the draw items point into. The lists are rebuilt for each drawn frame and hold raw
 * pointers, so they are meant for use within one Draw. Init has to succeed first, and the context
 * must be current for everything except Shade.
 */
#include "app/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/Renderer.h"

using namespace engine;

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
    vNormal = uNormalMatrix * aNormal;
    gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// uLight points the way the light travels, hence the minus sign. With an ambient share of 0.55, a
// surface facing the light gets 1.0 of its colour and one facing away 0.55.
const char* kFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLight;
uniform float uAmbient;
out vec4 fragColor;
void main() {
    float lit = max(dot(normalize(vNormal), -uLight), 0.0);
    fragColor = vec4(uColor.rgb * (uAmbient + (1.0 - uAmbient) * lit), uColor.a);
}
)";

constexpr int kParticleTextureSize = 32;

// A soft round spot: particles read as puffs rather than squares.
GLuint MakeParticleTexture() {
    std::vector<unsigned char> pixels(kParticleTextureSize * kParticleTextureSize * 4);
    const float half = kParticleTextureSize * 0.5f;
    for (int y = 0; y < kParticleTextureSize; ++y) {
        for (int x = 0; x < kParticleTextureSize; ++x) {
            // Distance from the middle, taken at pixel centres: -0.96875 at x = 0 and 0.96875 at x
            // = 31, so the spot is symmetric.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            unsigned char* p = &pixels[static_cast<size_t>((y * kParticleTextureSize + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            // Doubling keeps the inner half of the radius solid: at distance 0.75, a is 0.25 and
            // the alpha 127; from distance 1 outwards it is 0.
            p[3] = static_cast<unsigned char>(std::min(1.0f, a * 2.0f) * 255.0f);
        }
    }
    return MakeTexture(kParticleTextureSize, kParticleTextureSize, pixels.data());
}

Color ColorOf(const Renderer& renderer) {
    const auto& materials = renderer.sharedMaterials();
    if (materials.empty() || !materials.front()) return Colors::white;
    return materials.front()->color();
}

}  // namespace

SceneRenderer::~SceneRenderer() {
    for (auto& [mesh, gpu] : _meshes) {
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ebo);
        glDeleteVertexArrays(1, &gpu.vao);
    }
    if (_particleTexture) glDeleteTextures(1, &_particleTexture);
}

bool SceneRenderer::Init(SpriteBatch* batch) {
    _batch = batch;
    if (!_program.Build("scene", kVertex, kFragment)) return false;
    _mvpLocation = _program.Uniform("uMvp");
    _normalLocation = _program.Uniform("uNormalMatrix");
    _colorLocation = _program.Uniform("uColor");
    _lightLocation = _program.Uniform("uLight");
    _ambientLocation = _program.Uniform("uAmbient");
    _particleTexture = MakeParticleTexture();
    _opaque.reserve(1024);
    _transparent.reserve(256);
    _particles.reserve(64);
    return true;
}

// The shader's lighting repeated on the CPU. A surface facing straight up has a lit of about 0.88,
// so k is 0.55 + 0.45 * 0.88, about 0.95. The normal must not be zero, since it is normalized;
// alpha passes through unchanged.
Color SceneRenderer::Shade(const Color& color, const glm::vec3& normal) {
    const float lit = std::max(glm::dot(glm::normalize(normal), -glm::normalize(LIGHT_DIRECTION)), 0.0f);
    const float k = AMBIENT + (1.0f - AMBIENT) * lit;
    return {color.x * k, color.y * k, color.z * k, color.w};
}

const SceneRenderer::GpuMesh* SceneRenderer::Upload(const Mesh& mesh) {
    auto it = _meshes.find(&mesh);
    // The address alone is not enough, as a new mesh may be allocated where a destroyed one was;
    // the instance id tells them apart.
    if (it != _meshes.end() && it->second.meshId == mesh.GetInstanceID()) return &it->second;
    if (mesh.vertices.empty() || mesh.triangles.empty()) return nullptr;
    GpuMesh gpu = it != _meshes.end() ? it->second : GpuMesh{};
    if (!gpu.vao) {
        glGenVertexArrays(1, &gpu.vao);
        glGenBuffers(1, &gpu.vbo);
        glGenBuffers(1, &gpu.ebo);
    }
    gpu.meshId = mesh.GetInstanceID();
    // Positions then normals; a mesh without normals is lit as if it faced up.
    std::vector<glm::vec3> data(mesh.vertices);
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
        data.push_back(i < mesh.normals.size() ? mesh.normals[i] : glm::vec3(0.0f, 1.0f, 0.0f));
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(glm::vec3)), data.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glEnableVertexAttribArray(1);
    // Normals start right after the positions: with 4 vertices, at byte 48.
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3),
                          reinterpret_cast<void*>(mesh.vertices.size() * sizeof(glm::vec3)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.triangles.size() * sizeof(uint32_t)),
                 mesh.triangles.data(), GL_STATIC_DRAW);
    // The index buffer binding is part of the vertex array's state, so the array is unbound before
    // other code can bind another index buffer into it.
    glBindVertexArray(0);
    gpu.indexCount = static_cast<GLsizei>(mesh.triangles.size());
    // Pointers to unordered_map elements survive rehashing, so draw items collected earlier in the
    // frame stay valid.
    return &(_meshes[&mesh] = gpu);
}

void SceneRenderer::CollectObjects(Engine& engine) {
    _opaque.clear();
    _transparent.clear();
    _particles.clear();
    for (const auto& owned : engine.gameObjects()) {
        const GameObject* go = owned.get();
        if (!go || !go->activeInHierarchy()) continue;
        for (const auto& component : go->components()) {
            const Component* c = component.get();
            if (!c || !c->isActiveAndEnabled()) continue;
            if (const auto* particles = dynamic_cast<const ParticleSystem*>(c)) {
                if (particles->particleCount() > 0) _particles.push_back(particles);
                continue;
            }
            const auto* renderer = dynamic_cast<const Renderer*>(c);
            if (!renderer) continue;
            const Mesh* mesh = nullptr;
            if (const auto* meshRenderer = dynamic_cast<const MeshRenderer*>(renderer))
                mesh = meshRenderer->mesh();
            else if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(renderer))
                mesh = skinned->sharedMesh.get();
            if (!mesh) continue;
            const GpuMesh* gpu = Upload(*mesh);
            if (!gpu) continue;
            const Color color = ColorOf(*renderer);
            // An alpha below 0.999 counts as transparent, so a 1 with a little rounding error
            // stays opaque.
            DrawItem item{gpu, go->transform()->localToWorldMatrix(), color};
            (color.w < 0.999f ? _transparent : _opaque).push_back(item);
        }
    }
}

void SceneRenderer::DrawMeshes(const glm::mat4& viewProjection) {
    glUseProgram(_program.id());
    const glm::vec3 light = glm::normalize(LIGHT_DIRECTION);
    glUniform3fv(_lightLocation, 1, &light[0]);
    glUniform1f(_ambientLocation, AMBIENT);
    auto draw = [&](const DrawItem& item) {
        const glm::mat4 mvp = viewProjection * item.model;
        // The inverse transpose keeps normals perpendicular to their surfaces under uneven
        // scaling; it needs a model matrix that can be inverted.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
        glUniformMatrix4fv(_mvpLocation, 1, GL_FALSE, &mvp[0][0]);
        glUniformMatrix3fv(_normalLocation, 1, GL_FALSE, &normalMatrix[0][0]);
        glUniform4fv(_colorLocation, 1, &item.color[0]);
        glBindVertexArray(item.mesh->vao);
        glDrawElements(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
    };
    for (const DrawItem& item : _opaque) draw(item);
    // Transparent meshes are still hidden by opaque ones in front but write no depth, so they do
    // not hide each other or the particles.
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : _transparent) draw(item);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void SceneRenderer::DrawParticles(const Camera& camera, const glm::mat4& viewProjection) {
    if (_particles.empty()) return;
    const Transform* eye = camera.transform();
    const glm::vec3 right = eye->right();
    const glm::vec3 up = eye->up();
    glDepthMask(GL_FALSE);
    _batch->Begin(viewProjection);
    for (const ParticleSystem* system : _particles) {
        const float half = system->startSize * 0.5f;
        const glm::vec3 r = right * half, u = up * half;
        for (const Particle& p : system->particles()) {
            Color color = system->startColor;
            // Particles fade as they age: an age of 0.5 in a lifetime of 2 leaves 0.75 of the
            // alpha. A lifetime of 0 counts as spent and leaves none.
            const float life = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
            color.w *= std::clamp(1.0f - life, 0.0f, 1.0f);
            _batch->Quad(_particleTexture, {p.position - r - u, {0.0f, 0.0f}, color},
                         {p.position + r - u, {1.0f, 0.0f}, color}, {p.position + r + u, {1.0f, 1.0f}, color},
                         {p.position - r + u, {0.0f, 1.0f}, color});
        }
    }
    // The quads have to be flushed while depth writes are still off.
    _batch->Flush();
    glDepthMask(GL_TRUE);
}

void SceneRenderer::Draw(Engine& engine, int width, int height) {
    glViewport(0, 0, width, height);
    const Camera* camera = Camera::main();
    const Color background = camera ? camera->backgroundColor : Colors::black;
    glClearColor(background.x, background.y, background.z, 1.0f);
    // The depth clear works only with depth writes on, which is why DrawMeshes and DrawParticles
    // switch them back on.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a camera the frame is still cleared to black; the height check also protects the
    // division below.
    if (!camera || width <= 0 || height <= 0) return;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const glm::mat4 viewProjection = camera->projectionMatrix(aspect) * camera->viewMatrix();
    CollectObjects(engine);
    DrawMeshes(viewProjection);
    DrawParticles(*camera, viewProjection);
    // GameWindow draws the interface next, which belongs on top of the world whatever the depth
    // there.
    glDisable(GL_DEPTH_TEST);
}
