/*
 * Drives particle systems through simulated time and checks materials and meshes as renderers see
 * them. The particle tests set up a system, start it with Play or Emit, and step the engine in
 * frames of 0.02 s, so each expected count follows from rate, lifetime and elapsed frames.
 * Collisions travel from a query, or from a direct call, through the particle system to HitLog
 * components on both objects. The renderer tests need no frames: they compare pointers to tell
 * shared materials and meshes from copies.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/Renderer.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// Stands on either side of a collision and notes who was reported. With fetchFrom set it also
// reads the contact details from inside the callback, as game code would; with it null, events
// stays empty.
class HitLog : public Behaviour {
public:
    std::vector<std::string> hits;  // names of the objects reported
    std::vector<ParticleCollisionEvent> events;
    // Not owned; it must stay alive for as long as collisions can be reported to this log.
    ParticleSystem* fetchFrom = nullptr;
    void OnParticleCollision(GameObject* other) override {
        hits.push_back(other->name());
        if (fetchFrom) fetchFrom->GetCollisionEvents(other, events);
    }
};

using ParticleTest = kvtest::EngineTest;

ParticleSystem* NewSystem(const char* name, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent);
    ParticleSystem* p = go->AddComponent<ParticleSystem>();
    return p;
}

TEST_F(ParticleTest, PlayAndStopReachTheChildren) {
    GameObject* root = GameObject::Create("root");
    // Kept inactive while the components are added, so that playOnAwake can be cleared before
    // activation wakes them. Otherwise the systems could already be playing at the first check.
    root->SetActive(false);
    ParticleSystem* parent = root->AddComponent<ParticleSystem>();
    ParticleSystem* child = NewSystem("child", root->transform());
    parent->playOnAwake = child->playOnAwake = false;
    root->SetActive(true);
    EXPECT_FALSE(parent->isPlaying());
    parent->Play();
    EXPECT_TRUE(parent->isPlaying());
    EXPECT_TRUE(child->isPlaying());
    Frames(11);
    EXPECT_EQ(child->particleCount(), 2) << "10 per second for 0.22 s";
    parent->Stop();
    EXPECT_FALSE(child->isEmitting());
    EXPECT_TRUE(child->isPlaying()) << "the particles alive play out";
    // 300 frames are 6 s, enough for the particles left after Stop to reach the end of their
    // lifetime.
    Frames(300);
    EXPECT_FALSE(child->isPlaying());
    EXPECT_TRUE(child->isStopped());
    // Only the child is started here, so the parent's Stop must pass down the hierarchy even
    // though the parent was not restarted with it.
    child->Play(false);
    parent->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_FALSE(child->isPlaying()) << "cleared at once";
}

TEST_F(ParticleTest, BurstsAndEndOfANonLoopingSystem) {
    ParticleSystem* p = NewSystem("fx");
    p->looping = false;
    p->duration = 1.0f;
    p->startLifetime = 0.4f;
    p->rateOverTime = 0.0f;
    // Each entry is a time in seconds and a count. With a lifetime of 0.4 s the first five live
    // from 0 to 0.4 s and the next three from 0.5 to 0.9 s, so the two groups never overlap.
    p->bursts = {{0.0f, 5}, {0.5f, 3}};
    p->stopAction = ParticleStopAction::Destroy;
    // The stop action destroys the object together with p, so the last check may only go through
    // this reference.
    Ref<GameObject> go(p->gameObject());
    p->Play();
    Frame();
    EXPECT_EQ(p->particleCount(), 5);
    Frames(25);
    EXPECT_EQ(p->particleCount(), 3) << "the first burst died, the second came at 0.5 s";
    // 40 frames make 0.8 s: no burst is left to come, yet the system counts as emitting until its
    // duration of 1 s has passed.
    Frames(14);
    EXPECT_TRUE(p->isEmitting());
    // Now at 51 frames, or 1.02 s: the cycle ended at 1 s and the last particles died at about 0.9
    // s. Both must be over before the stop action runs.
    Frames(11);
    EXPECT_FALSE(go) << "the 1 s cycle is over and all are dead: the stop action destroyed the object";
}

TEST_F(ParticleTest, RaisedCollisionReachesBothSides) {
    ParticleSystem* p = NewSystem("emitter");
    HitLog* emitterLog = p->gameObject()->AddComponent<HitLog>();
    emitterLog->fetchFrom = p;
    GameObject* wall = GameObject::Create("wall");
    HitLog* wallLog = wall->AddComponent<HitLog>();
    wallLog->SetEnabled(false);  // messages reach disabled components too
    ParticleCollisionEvent e;
    e.intersection = {1, 2, 3};
    // Delivers the messages during the call, with no frame needed. Each side is told about the
    // other: the emitter hears of the wall, the wall of the emitter.
    p->RaiseCollision(wall, e);
    EXPECT_EQ(emitterLog->hits, std::vector<std::string>{"wall"});
    EXPECT_EQ(wallLog->hits, std::vector<std::string>{"emitter"});
    ASSERT_EQ(emitterLog->events.size(), 1u);
    EXPECT_EQ(emitterLog->events[0].intersection, glm::vec3(1, 2, 3));
    std::vector<ParticleCollisionEvent> none;
    // The emitter did not hit itself, so asking for its own object yields no events.
    EXPECT_EQ(p->GetCollisionEvents(p->gameObject(), none), 0);
}

TEST_F(ParticleTest, WorldHitsAreGroupedPerObjectAndStep) {
    // A floor at y = 0 and a pillar at x > 2, answered by a query as the physics world would.
    GameObject* floor = GameObject::Create("floor");
    GameObject* pillar = GameObject::Create("pillar");
    HitLog* floorLog = floor->AddComponent<HitLog>();
    // The lambda refers to the local variables floor and pillar, so it may only be called while
    // this test is running.
    engine().Module<ParticleSystems>().SetCollisionQuery(
        [&](const glm::vec3& from, const glm::vec3& to, int, ParticleHit& hit) {
            // A step that ends on or above the floor is no hit, so a particle resting exactly at y
            // = 0 is not reported.
            if (to.y >= 0.0f) return false;
            // The fraction of the step at which the path crosses y = 0. A step from 0.1 to -0.1
            // gives 0.1 / 0.2 = 0.5, so the hit lies halfway along it. For a particle coming from
            // above, the divisor is positive because to.y is below zero.
            float k = from.y / (from.y - to.y);
            hit.point = from + (to - from) * k;
            hit.normal = Vector3::up;
            hit.object = hit.point.x > 2.0f ? pillar : floor;
            return true;
        });
    ParticleSystem* p = NewSystem("rain");
    HitLog* emitterLog = p->gameObject()->AddComponent<HitLog>();
    emitterLog->fetchFrom = p;
    p->transform()->SetPosition({0, 0.9f, 0});
    p->transform()->SetForward(Vector3::down);
    // Without a shape, and with forward pointing down, the three particles fall along one line and
    // reach the floor in the same step. That is what makes the grouping visible.
    p->shape = ParticleShape::None;
    p->startSpeed = 10.0f;
    p->rateOverTime = 0.0f;
    p->collisionEnabled = true;
    p->collisionLifetimeLoss = 1.0f;
    p->Emit(3);
    Frames(4);  // 0.08 s at 10 units/s: 0.1 above the floor
    EXPECT_TRUE(floorLog->hits.empty());
    // The fifth frame carries the particles from 0.1 to -0.1 and makes the hit. The sixth shows
    // that dead particles do not report again.
    Frames(2);
    EXPECT_EQ(floorLog->hits, std::vector<std::string>{"rain"}) << "one message for three particles";
    EXPECT_EQ(emitterLog->hits, std::vector<std::string>{"floor"});
    // The single message still stands for three contacts, each of which can be fetched separately.
    ASSERT_EQ(emitterLog->events.size(), 3u);
    EXPECT_NEAR(emitterLog->events[0].intersection.y, 0.0f, 1e-5f);
    EXPECT_EQ(p->particleCount(), 0) << "a full lifetime loss kills the particle";

    p->collisionEnabled = false;
    p->Emit(1);
    // 0.4 s at 10 units/s is a fall of 4 units from a height of 0.9, well past the floor. The
    // count stays at the one hit from before.
    Frames(20);
    EXPECT_EQ(floorLog->hits.size(), 1u) << "collision off: it passes through";
}

using RendererTest = kvtest::EngineTest;

TEST_F(RendererTest, MaterialsAreCopiedPerRendererOnce) {
    Material* shared = Material::Create("Skin", Colors::red);
    Material* other = Material::Create("Other");
    MeshRenderer* a = GameObject::Create("a")->AddComponent<MeshRenderer>();
    MeshRenderer* b = GameObject::Create("b")->AddComponent<MeshRenderer>();
    a->SetSharedMaterials({shared, other});
    b->SetSharedMaterials({shared});
    // Asking for materials() is what makes the private copies and puts them in the renderer's
    // slots. Reading sharedMaterials() instead leaves the shared ones in place, as b shows below.
    std::vector<Material*> own = a->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], shared);
    EXPECT_EQ(own[0]->name(), "Skin (Instance)");
    own[0]->SetColor(Colors::blue);
    EXPECT_EQ(shared->color(), Colors::red) << "the asset is untouched";
    EXPECT_EQ(b->sharedMaterial(), shared);
    EXPECT_EQ(a->materials(), own) << "copied once";
    EXPECT_EQ(a->sharedMaterials()[0].get(), own[0]) << "the copies are now the renderer's list";

    // Replacing one slot of the shared list, as a skin change does.
    std::vector<Ref<Material>> list = b->sharedMaterials();
    // The list is a local copy, so b changes only once it is handed back. SetMaterials then stores
    // the given material itself, not a new instance of it.
    list[0] = other;
    b->SetMaterials(list);
    EXPECT_EQ(b->sharedMaterial(), other);
}

TEST_F(RendererTest, MaterialPropertiesKeywordsAndQueue) {
    Material* m = Material::Create("m");
    EXPECT_EQ(m->color(), Colors::white);
    EXPECT_EQ(m->renderQueue(), 2000);
    m->SetFloat("_Mode", 2);
    m->SetInt("_ZWrite", 0);
    m->SetColor("_Color", {1, 0, 0, 0.5f});
    m->EnableKeyword("_ALPHABLEND_ON");
    // Enabled twice on purpose: the keyword must be listed once. Disabling one that was never
    // enabled, as below, has no effect.
    m->EnableKeyword("_ALPHABLEND_ON");
    m->DisableKeyword("_ALPHATEST_ON");
    m->SetRenderQueue(3000);
    EXPECT_FLOAT_EQ(m->GetFloat("_Mode"), 2.0f);
    EXPECT_TRUE(m->HasProperty("_ZWrite"));
    EXPECT_FALSE(m->HasProperty("_SrcBlend"));
    // color() reads the same value that was set under the name "_Color", including its alpha.
    EXPECT_FLOAT_EQ(m->color().w, 0.5f);
    EXPECT_EQ(m->shaderKeywords(), std::vector<std::string>{"_ALPHABLEND_ON"});
    EXPECT_EQ(m->renderQueue(), 3000);
    auto copy = m->Clone();
    EXPECT_TRUE(copy->IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(copy->renderQueue(), 3000);
}

TEST_F(RendererTest, PrimitiveMeshesFaceOutwards) {
    struct Case {
        PrimitiveType type;
        glm::vec3 size;
    };
    for (const Case& c : {Case{PrimitiveType::Cube, {1, 1, 1}}, Case{PrimitiveType::Sphere, {1, 1, 1}},
                          Case{PrimitiveType::Capsule, {1, 2, 1}}}) {
        // The mesh is shared by everyone who asks for this type, so changing it would change it
        // for them too.
        Mesh* m = Mesh::Primitive(c.type);
        ASSERT_TRUE(m);
        EXPECT_EQ(Mesh::Primitive(c.type), m) << "made once";
        glm::vec3 size = m->boundsMax() - m->boundsMin();
        EXPECT_NEAR(glm::distance(size, c.size), 0.0f, 1e-4f) << m->name();
        EXPECT_EQ(m->triangles.size() % 3, 0u);
        EXPECT_EQ(m->normals.size(), m->vertices.size());
        for (size_t i = 0; i < m->triangles.size(); i += 3) {
            glm::vec3 a = m->vertices[m->triangles[i]], b = m->vertices[m->triangles[i + 1]],
                      d = m->vertices[m->triangles[i + 2]];
            // The order of the corners decides which way this normal points. These shapes are
            // convex and centred on the origin, so an outward face has its normal on the same side
            // as its centre, giving a positive dot product.
            glm::vec3 n = glm::cross(b - a, d - a);
            // A triangle without area has no direction, and its dot product of about zero would
            // fail the check below.
            if (glm::length(n) < 1e-9f) continue;  // the degenerate pole triangles
            ASSERT_GT(glm::dot(n, (a + b + d) / 3.0f), 0.0f) << m->name() << " triangle " << i / 3;
        }
    }
    MeshFilter* filter = GameObject::Create("box")->AddComponent<MeshFilter>();
    MeshRenderer* r = filter->gameObject()->AddComponent<MeshRenderer>();
    // Set after the renderer was added: mesh() must still pick up the filter's current choice.
    filter->primitive = PrimitiveType::Cube;
    EXPECT_EQ(r->mesh(), Mesh::Primitive(PrimitiveType::Cube));
}

}  // namespace
