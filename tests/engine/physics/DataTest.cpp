/*
 * Loads a small scene from JSON text into the active scene, checks that the fields arrived in the
 * physics components, and then runs the simulation to show that the loaded values take effect.
 * Objects are looked up by name afterwards, so the names in the text and in the checks must agree.
 */
#include <gtest/gtest.h>

#include "engine/assets/SceneFiles.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

using PhysicsDataTest = kvtest::EngineTest;

// The physics components as the level files give them.
TEST_F(PhysicsDataTest, ComponentsLoadFromSceneData) {
    // The Door's hinge names the Frame's Rigidbody, though Frame stands later in the list, so the
    // reference has to be resolved whatever the order of the objects.
    Json doc = Json::parse(R"({"objects": [
      {"name": "Ground", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
      {"name": "Crate", "position": [0, 3, 0],
       "components": [
         {"type": "Rigidbody", "fields": {"mass": 4, "drag": 0.5, "angularDrag": 1, "useGravity": true,
                                          "isKinematic": false, "constraints": 112, "interpolation": 1}},
         {"type": "BoxCollider", "fields": {"center": [0, 0.5, 0], "size": [1, 1, 1]}}]},
      {"name": "Zone", "position": [5, 0, 0],
       "components": [{"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 2}},
                      {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 2, "direction": 2}}]},
      {"name": "Door", "position": [10, 1, 0],
       "components": [
         {"type": "Rigidbody", "fields": {"useGravity": false}},
         {"type": "BoxCollider", "fields": {"size": [2, 2, 0.2]}},
         {"type": "HingeJoint", "fields": {"connectedBody": {"ref": "Frame#Rigidbody"}, "anchor": [0, 0, 0],
                                           "axis": [0, 1, 0], "useMotor": true,
                                           "motor": {"targetVelocity": 45, "force": 100, "freeSpin": false}}}]},
      {"name": "Frame", "position": [10, 1, 0],
       "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}}]},
      {"name": "Ramp",
       "components": [{"type": "MeshCollider", "fields": {"vertices": [[0, 0, 30], [0, 1, 31], [1, 0, 30]],
                                                          "triangles": [0, 1, 2], "convex": false}}]}
    ]})");
    ASSERT_TRUE(SceneFiles::SceneFromJson(SceneManager::GetActiveScene(), doc, "Scenes/Test.json"));
    GameObject* crate = GameObject::Find("Crate");
    ASSERT_NE(crate, nullptr);
    auto* rb = crate->GetComponent<Rigidbody>();
    EXPECT_EQ(rb->mass(), 4.0f);
    // The text gives the constraints as the plain number 112, which must equal the enum's flag for
    // all three rotation axes.
    EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_EQ(rb->interpolation(), RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(crate->GetComponent<BoxCollider>()->center(), glm::vec3(0, 0.5f, 0));
    EXPECT_TRUE(GameObject::Find("Zone")->GetComponent<SphereCollider>()->isTrigger());
    EXPECT_EQ(GameObject::Find("Zone")->GetComponent<CapsuleCollider>()->direction(), 2);
    auto* hinge = GameObject::Find("Door")->GetComponent<HingeJoint>();
    // The reference must lead to the very component on Frame, not to a copy.
    EXPECT_EQ(hinge->connectedBody(), GameObject::Find("Frame")->GetComponent<Rigidbody>());
    EXPECT_EQ(hinge->motor().targetVelocity, 45.0f);
    // Long enough for the crate to fall 3 units against its drag and settle, and for the motor to
    // reach its speed.
    Seconds(2.0f);
    // The crate fell onto the ground: its box sits half a unit above its object.
    EXPECT_NEAR(crate->transform()->position().y, 0.0f, 1e-2f);
    // Frame is kinematic and does not turn, so the speed relative to it is the door's own.
    EXPECT_NEAR(hinge->velocity(), 45.0f, 1.0f);
    // The ramp rises with z, so at z = 30.2 its surface is at 0.2, and x = 0.5 lies inside the
    // triangle. The ground ends at z = 10, so only the ramp can be hit here.
    EXPECT_TRUE(Physics::Raycast({0.5f, 5, 30.2f}, {0, -1, 0}, 10.0f));
}

}  // namespace
