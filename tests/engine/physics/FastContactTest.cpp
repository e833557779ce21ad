/*
 * Drops spheres and capsules at set speeds onto static cubes made of a box or a mesh, and counts
 * the collision callbacks on both objects. Nested loops build one cube and one body per
 * combination, attach a recorder to each, step the world, check the counts and destroy the pair.
 * Recorders must be attached before stepping and read before the objects are destroyed, since they
 * are components of those objects.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineTest.h"
#include "support/TestWorld.h"

using namespace engine;
using namespace kvtest;

namespace {

// A unit cube as triangles, faces clockwise seen from outside.
GameObject* MakeMeshCube(const std::string& name, const glm::vec3& at) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(at);
    std::vector<glm::vec3> v;
    // The three low bits of i pick the corner's signs in x, y and z: i = 5 (binary 101) gives
    // (0.5, -0.5, 0.5). The triangle indices below rely on this numbering; 0 to 3, for instance,
    // form the face at z = -0.5.
    for (int i = 0; i < 8; ++i)
        v.push_back({(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f});
    go->AddComponent<MeshCollider>()->SetMesh(v, {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                                  2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5});
    return go;
}

class FastContactTest : public EngineTest {};

// A body falling onto a static unit cube square on, past one of its edges or past a corner (overlapping it
// by 0.2 sideways), slow, fast or as fast as a projectile: every touch is heard by both sides, and
// nothing passes through the cube.
TEST_F(FastContactTest, EveryTouchIsHeardAtEverySpeed) {
    struct Place {
        const char* what;
        glm::vec2 offset;  // from the cube's centre line, in x and z
    };
    const Place places[] = {{"square on", {0.0f, 0.0f}}, {"edge", {0.6f, 0.0f}}, {"corner", {0.6f, 0.6f}}};
    // At 75 a body covers 1.5 in a step of 0.02, more than the cube's height of 1, so end-of-step
    // positions alone could miss the cube.
    const float speeds[] = {2.0f, 20.0f, 75.0f};
    struct Mover {
        const char* what;
        GameObject* (*make)(const glm::vec3& at);
    };
    const Mover movers[] = {
        {"sphere", [](const glm::vec3& at) { return MakeSphere("mover", at, 0.3f, BodyKind::Dynamic); }},
        {"capsule",
         [](const glm::vec3& at) {
             GameObject* go = MakeCapsule("mover", at, 0.3f, 1.0f, BodyKind::Dynamic);
             // Without frozen rotation, an off-centre hit could tip the capsule and change its
             // sideways overlap.
             go->GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
             return go;
         }},
    };
    struct Target {
        const char* what;
        GameObject* (*make)(const glm::vec3& at);
    };
    const Target targets[] = {
        {"box",
         [](const glm::vec3& at) {
             return MakeBox("target", at, {1, 1, 1});
         }},
        {"mesh", [](const glm::vec3& at) { return MakeMeshCube("target", at); }},
    };
    float x = 0.0f;
    for (const Target& target : targets)
        for (const Mover& mover : movers)
            for (const Place& place : places)
                for (float speed : speeds)
                    for (float start : {4.0f, 4.1f, 4.2f, 4.3f}) {
                        SCOPED_TRACE(std::string(mover.what) + " onto a " + target.what + ", " + place.what +
                                     " at " + std::to_string(speed) + " from " + std::to_string(start));
                        // Each case gets its own spot 20 further along x, clear of the previous
                        // one.
                        x += 20.0f;
                        GameObject* cube = target.make({x, 0, 0});
                        GameObject* body = mover.make({x + place.offset.x, start, place.offset.y});
                        auto* rb = body->GetComponent<Rigidbody>();
                        // Gravity would add to the speed that the case names.
                        rb->SetUseGravity(false);
                        rb->SetVelocity({0, -speed, 0});
                        ContactRecorder* heardByCube = cube->AddComponent<ContactRecorder>();
                        ContactRecorder* heardByBody = body->AddComponent<ContactRecorder>();
                        // Time to travel 8 units, plus ten spare steps: speed 2 gives 200 + 10
                        // frames, speed 75 gives 5 + 10. A body starting at 4.3 would reach about
                        // -3.7, well below the cube.
                        Frames(static_cast<int>(8.0f / speed / 0.02f) + 10);
                        // At least one, not exactly one: a body may touch, part and touch again.
                        EXPECT_GE(heardByCube->collisionEnter, 1);
                        EXPECT_GE(heardByBody->collisionEnter, 1);
                        if (place.offset == glm::vec2(0.0f)) {
                            // The cube's top is at y = 0.5, so a centre below that has sunk into
                            // it or gone through.
                            EXPECT_GT(body->transform()->position().y, 0.5f) << "it stays on top";
                        } else {
                            // Gone past: the contact ended.
                            EXPECT_EQ(heardByCube->collisionExit, heardByCube->collisionEnter);
                            EXPECT_EQ(heardByBody->collisionExit, heardByBody->collisionEnter);
                        }
                        Object::DestroyImmediate(body);
                        Object::DestroyImmediate(cube);
                    }
}

}  // namespace
