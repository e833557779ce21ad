// A level's plan of copies: what its pieces copy during play, summed per template and bounded, then made
// ready in the copy pool so that the first copies take nothing from the heap.

#include <gtest/gtest.h>

#include "engine/assets/CopyPlan.h"
#include "engine/assets/Instantiate.h"
#include "engine/core/CopyPool.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

class CopyPlanTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        burst = MakeTemplate("Burst");
        blast = MakeTemplate("Blast");
    }
    void TearDown() override {
        Object::DestroyImmediate(burst);
        Object::DestroyImmediate(blast);
        EngineTest::TearDown();
    }
    // An effect template: a particle system with a burst, and a child with one of its own.
    static GameObject* MakeTemplate(const char* name) {
        GameObject* root = GameObject::CreateDetached(name);
        root->AddComponent<ParticleSystem>()->bursts = {ParticleBurst{0.0f, 8}};
        GameObject* sparks = GameObject::CreateDetached("Sparks");
        sparks->transform()->SetParent(root->transform(), false);
        sparks->AddComponent<ParticleSystem>();
        return root;
    }

    GameObject* burst = nullptr;
    GameObject* blast = nullptr;
};

TEST_F(CopyPlanTest, ThePiecesOfATemplateAddUpToItsBound) {
    CopyPlan plan;
    plan.Add(burst, 2);
    plan.Add(blast, 1);
    plan.Add(burst, 3);
    plan.Add(static_cast<GameObject*>(nullptr), 4);
    plan.Add(blast, 0);
    EXPECT_EQ(plan.size(), 2u);
    EXPECT_EQ(plan.CopiesOf(burst), 5u);
    EXPECT_EQ(plan.CopiesOf(blast), 1u);
    plan.Add(burst->GetComponent<ParticleSystem>(), 1000);  // a component template counts for its object
    EXPECT_EQ(plan.CopiesOf(burst), CopyPlan::kMaxPerTemplate);
}

TEST_F(CopyPlanTest, PreparedCopiesMakeTheFirstCopiesWithoutTheHeap) {
    CopyPlan plan;
    plan.Add(burst, 3);
    plan.Add(blast, 1);
    GameObject* gone = MakeTemplate("Gone");
    plan.Add(gone, 2);
    Object::DestroyImmediate(gone);  // a template gone before: nothing made for it
    plan.Prepare();
    Frame();
    EXPECT_EQ(engine().copyPool().CopiesFrom(burst), 3u);
    EXPECT_EQ(engine().copyPool().CopiesFrom(blast), 1u);

    // The engine's own first use of a particle system and of the scene's roots comes with the blast.
    Object::Destroy(Instantiate(blast));
    Frame();
    kvtest::AllocationScope scope;
    GameObject* copies[3];
    for (GameObject*& copy : copies) copy = Instantiate(burst);
    if (kvtest::AllocationsCounted()) {
        EXPECT_EQ(scope.count(), 0u) << "made from the readied copies";
    }
    for (GameObject* copy : copies) {
        ASSERT_TRUE(copy);
        EXPECT_TRUE(copy->GetComponent<ParticleSystem>()->isPlaying()) << "woken as a new copy";
        EXPECT_EQ(copy->GetComponent<ParticleSystem>()->bursts.size(), 1u);
    }
    EXPECT_EQ(engine().copyPool().CopiesFrom(burst), 0u);
    EXPECT_EQ(engine().copyPool().CopiesFrom(blast), 1u) << "the blast's copy came back";
}

}  // namespace
