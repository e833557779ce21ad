// Destroyed copies made again: Instantiate hands back a kept copy as a new object (new ids, references to
// its former self empty, woken again, its fields copied again, its run-time state as new), and only when
// the copy still has its original's shape and every class of it can reset itself.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Instantiate.h"
#include "engine/core/CopyPool.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "support/AllocationCounter.h"
#include "support/EngineTest.h"

using namespace engine;

namespace {

// The members fall in two groups, and a copy made again depends on both being covered. Those
// visited by Fields are copied from the original again; the run-time ones are put back by
// ResetForReuse. A run-time member added here without a line in the reset would carry its old
// value into the next copy.
class Spark : public Behaviour {
public:
    // Sparks constructed so far: a copy made again from the pool constructs none.
    static inline int made = 0;
    // Runs for LoudSpark and FussySpark as well, so their objects count too. The counter is static
    // and is not set back between tests, which is why they compare differences.
    Spark() { ++made; }

    // Editor-set.
    float speed = 1.0f;
    std::string label;
    Ref<GameObject> target;
    std::vector<int> steps;
    // Run-time.
    int awakes = 0;
    int starts = 0;
    int hits = 0;
    std::vector<int> seen;

    void Fields(FieldVisitor& f) override {
        f("speed", speed);
        f("label", label);
        f("target", target);
        f("steps", steps);
    }
    void Awake() override { ++awakes; }
    void Start() override { ++starts; }
    bool ResetForReuse() override {
        // The base is asked first, so when it refuses, no member of this class has been changed
        // yet.
        if (!Behaviour::ResetForReuse()) return false;
        awakes = starts = hits = 0;
        seen.clear();
        return true;
    }
};
// Inherits a reset that knows nothing of its own members.
class LoudSpark : public Spark {
public:
    // There is no override of ResetForReuse here, so a call would run Spark's, which can return
    // true while volume keeps its old value. The return value alone can't tell that this class is
    // unfit for reuse.
    int volume = 0;
};
// Can reset itself, except when told to refuse.
class FussySpark : public Spark {
public:
    static inline int deleted = 0;
    // Neither visited by Fields nor cleared by the reset. That holds because a reset succeeds only
    // while this is false, so a kept copy has it false already.
    bool refuse = false;  // run-time
    ~FussySpark() override { ++deleted; }
    // A refusal short-circuits: Spark's reset is not run, and hits and the rest keep their values.
    bool ResetForReuse() override { return !refuse && Spark::ResetForReuse(); }
};
const TypeRegistration<Spark> kSpark{"CopyPoolTestSpark"};
const TypeRegistration<LoudSpark, Spark> kLoudSpark{"CopyPoolTestLoudSpark"};
const TypeRegistration<FussySpark, Spark> kFussySpark{"CopyPoolTestFussySpark"};

// Gives each test a template of two objects, a root and its child Tip, with one Spark on each. A
// copy made new therefore constructs two Sparks.
class CopyPoolTest : public kvtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        spark = GameObject::CreateDetached("Spark");
        Spark* s = spark->AddComponent<Spark>();
        s->speed = 4.0f;
        // 32 characters, more than the usual string implementations store inside the string
        // itself. Writing it to a kept copy stays off the heap only if that copy's string still
        // has its capacity.
        s->label = "a label longer than a short text";
        s->steps = {1, 2, 3};
        GameObject* tip = GameObject::CreateDetached("Tip");
        tip->transform()->SetParent(spark->transform(), false);
        tip->AddComponent<Spark>();
        // The reference points inside the template's own hierarchy, so a copy has to turn it into
        // a reference to its own Tip.
        s->target = tip;
    }
    void TearDown() override {
        Object::DestroyImmediate(spark);
        EngineTest::TearDown();
    }
    /// A copy of `original`, destroyed at the end of the frame.
    GameObject* CopyAndDestroy(GameObject* original) {
        GameObject* copy = Instantiate(original);
        Object::Destroy(copy);
        Frame();
        // The object has been destroyed by now, so the pointer is good for comparing addresses,
        // not for reaching into the object.
        return copy;
    }

    GameObject* spark = nullptr;
};

TEST_F(CopyPoolTest, ADestroyedCopyComesBackAsANewCopy) {
    GameObject* first = Instantiate(spark);
    Spark* s = first->GetComponent<Spark>();
    // Lets Start run in the first life, so starts is 1 before the copy is destroyed. Without the
    // reset, the last check of this test would read 2.
    Frame();
    s->hits = 5;
    s->seen.push_back(7);
    s->speed = 99.0f;
    s->label = "changed";
    // Leaves {1, 2, 3, 4} in the copy, so copying the fields again has to replace the elements and
    // drop the extra one.
    s->steps.push_back(4);
    const int firstId = first->GetInstanceID();
    // Both references are taken while the copy lives. Later an object lives at the same address
    // again, so a reference that judged by address alone would wrongly come back to life.
    Ref<GameObject> old(first);
    Ref<Spark> oldSpark(s);
    Object::Destroy(first);
    Frame();
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 1u);

    GameObject* second = Instantiate(spark);
    EXPECT_EQ(second, first) << "the kept copy is used";
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 0u);
    EXPECT_FALSE(old) << "references to the destroyed copy stay empty";
    EXPECT_FALSE(oldSpark);
    EXPECT_NE(second->GetInstanceID(), firstId);
    EXPECT_EQ(second->name(), "Spark(Clone)");
    EXPECT_TRUE(second->activeInHierarchy());
    EXPECT_EQ(second->scene(), &engine().activeScene());
    Spark* again = second->GetComponent<Spark>();
    EXPECT_EQ(again->awakes, 1) << "woken as a new one";
    EXPECT_EQ(again->hits, 0);
    EXPECT_TRUE(again->seen.empty());
    EXPECT_EQ(again->speed, 4.0f) << "fields copied from the original again";
    EXPECT_EQ(again->label, "a label longer than a short text");
    EXPECT_EQ(again->steps, (std::vector<int>{1, 2, 3}));
    ASSERT_EQ(second->transform()->childCount(), 1);
    EXPECT_EQ(again->target.get(), second->transform()->GetChild(0)->gameObject())
        << "a reference inside the copy points at the copy's own object";
    Frame();
    EXPECT_EQ(again->starts, 1);
}

TEST_F(CopyPoolTest, ReusingACopyTakesNoHeap) {
    // Warm up: a copy is kept, then the frame lists and the registry's lists have their sizes.
    CopyAndDestroy(spark);
    CopyAndDestroy(spark);
    if (!kvtest::AllocationsCounted()) GTEST_SKIP() << "the sanitizers own the allocator";
    kvtest::AllocationScope scope;
    CopyAndDestroy(spark);
    EXPECT_EQ(scope.count(), 0u);
}

TEST_F(CopyPoolTest, CopiesThatCannotBeMadeAgainAreDeleted) {
    struct Case {
        const char* what;
        bool loudOriginal;  // the original holds a class without a reset of its own
        // The lambdas below capture nothing, so they convert to a plain function pointer.
        void (*change)(GameObject* copy);
    };
    const Case cases[] = {
        {"a component added to the copy", false, [](GameObject* copy) { copy->AddComponent<Spark>(); }},
        {"a child moved out of the copy", false,
         [](GameObject* copy) { copy->transform()->GetChild(0)->SetParent(nullptr); }},
        {"a component of a class without a reset of its own", true, [](GameObject*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject* original = Instantiate(spark);  // a live original, from the same origin
        // Added before the copy is made, so the copy gets a LoudSpark as well and matches the
        // object it was made from.
        if (c.loudOriginal) original->AddComponent<LoudSpark>();
        GameObject* copy = Instantiate(original);
        c.change(copy);
        // The count is taken right before the destruction because the shelf can change between
        // rounds: an original that was left as it was can itself be kept when its round ends, and
        // the next round takes it up.
        const size_t kept = engine().copyPool().CopiesFrom(spark);
        Object::Destroy(copy);
        Frame();
        EXPECT_EQ(engine().copyPool().CopiesFrom(spark), kept);
        Object::Destroy(original);
        Frame();
    }
}

TEST_F(CopyPoolTest, ACopyOfALiveCopyComesFromTheSameShelfAsCopiesOfItsTemplate) {
    // A level's character is a copy of its template; a clone of it is a copy of that copy.
    GameObject* character = Instantiate(spark);
    GameObject* clone = Instantiate(character);
    // The origin is the template at the start of the chain, not the character the clone was made
    // from. This is what puts both on one shelf.
    EXPECT_EQ(clone->copyOrigin(), spark);
    Object::Destroy(clone);
    Object::Destroy(character);
    Frame();
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 2u);
    GameObject* nextCharacter = Instantiate(spark);
    GameObject* nextClone = Instantiate(nextCharacter);
    // Which of the two comes first is left open. The first Instantiate takes the shelf from 2 to 1
    // and this one takes it to 0.
    EXPECT_TRUE(nextClone == clone || nextClone == character) << "a kept copy is used";
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 0u);
}

TEST_F(CopyPoolTest, ACopyLeftInsideAnotherObjectIsKeptWhenThatOneGoes) {
    GameObject* level = GameObject::Create("Level");
    GameObject* effect = Instantiate(spark, level->transform());
    // The effect is not passed to Destroy itself; it goes as a child of the level and must be
    // picked out of that hierarchy.
    Object::Destroy(level);
    Frame();
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 1u);
    GameObject* next = Instantiate(spark);
    EXPECT_EQ(next, effect);
    EXPECT_EQ(next->transform()->parent(), nullptr) << "it no longer belongs to the deleted object";
}

TEST_F(CopyPoolTest, ACopyLeftInsideACopyThatCannotBeKeptIsKept) {
    // A level's map is a copy of a template whose classes can't reset themselves.
    GameObject* mapTemplate = GameObject::CreateDetached("Map");
    // This component makes the map's copy unfit to be kept, so the map is deleted while the effect
    // inside it is saved.
    mapTemplate->AddComponent<LoudSpark>();
    GameObject* room = GameObject::CreateDetached("Room");
    room->transform()->SetParent(mapTemplate->transform(), false);
    GameObject* map = Instantiate(mapTemplate);
    // Placed under the room's copy, two levels below the map, so looking at the map's direct
    // children would not find it.
    GameObject* effect = Instantiate(spark, map->transform()->GetChild(0));
    Object::Destroy(map);
    Frame();
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 1u);
    EXPECT_EQ(Instantiate(spark), effect);
    Object::DestroyImmediate(mapTemplate);
}

TEST_F(CopyPoolTest, AKeptCopyNoLongerShapedAsItsOriginalIsNotUsed) {
    CopyAndDestroy(spark);
    ASSERT_EQ(engine().copyPool().CopiesFrom(spark), 1u);
    spark->AddComponent<Spark>();  // the template changed since
    GameObject* copy = Instantiate(spark);
    // The transform and two Sparks. The kept copy has one Spark on its root, so using it would
    // give 2 here.
    EXPECT_EQ(copy->components().size(), 3u);
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 1u) << "the kept copy stays for copies of its shape";
}

TEST_F(CopyPoolTest, PreparedCopiesAreKeptWithoutWaking) {
    PrepareCopies(spark, 3);
    Frame();
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 3u);
    // The number is the total to have ready, not an amount to add: with 3 on the shelf nothing is
    // made, and the count stays 3 rather than going to 6.
    PrepareCopies(spark, 3);  // ready already
    Frame();
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 3u);
    GameObject* copy = Instantiate(spark);
    EXPECT_EQ(engine().copyPool().CopiesFrom(spark), 2u) << "a prepared copy is used";
    Spark* s = copy->GetComponent<Spark>();
    EXPECT_EQ(s->awakes, 1) << "woken once, when used";
    EXPECT_EQ(s->speed, 4.0f);
    EXPECT_EQ(s->target.get(), copy->transform()->GetChild(0)->gameObject());
}

TEST_F(CopyPoolTest, ACopyWhoseResetFailsIsDeletedAndTheKeptOnesStay) {
    struct Case {
        const char* where;
        bool onTheTip;  // the refusing component on the copy's child rather than its root
    };
    // With the refusal on the child, the root may have been reset already when it comes, and the
    // copy must still go as a whole.
    for (const Case& c : {Case{"on its root", false}, Case{"on its child", true}}) {
        SCOPED_TRACE(c.where);
        GameObject* original = GameObject::CreateDetached("Fussy");
        original->AddComponent<FussySpark>();
        GameObject* tip = GameObject::CreateDetached("Tip");
        tip->transform()->SetParent(original->transform(), false);
        tip->AddComponent<FussySpark>();
        // Made before CopyAndDestroy and still alive during it, so that call needs a second copy.
        // The second one is the copy on the shelf afterwards.
        GameObject* refusing = Instantiate(original);
        CopyAndDestroy(original);
        ASSERT_EQ(engine().copyPool().CopiesFrom(original), 1u);
        GameObject* holder = c.onTheTip ? refusing->transform()->GetChild(0)->gameObject() : refusing;
        holder->GetComponent<FussySpark>()->refuse = true;
        // A mark to recognise this copy by: if any of it were used again without a reset, the sum
        // of hits below would not be 0.
        holder->GetComponent<FussySpark>()->hits = 3;
        const int deletedBefore = FussySpark::deleted;
        Object::Destroy(refusing);
        Frame();
        // Two destructors, for the FussySpark on the root and the one on the child.
        EXPECT_EQ(FussySpark::deleted - deletedBefore, 2) << "the whole copy is deleted, not kept half reset";
        EXPECT_EQ(engine().copyPool().CopiesFrom(original), 1u) << "the copy kept before stays";

        const int madeBefore = Spark::made;
        GameObject* reused = Instantiate(original);
        EXPECT_EQ(Spark::made, madeBefore) << "the kept copy is used";
        GameObject* fresh = Instantiate(original);
        // The shelf is empty after the first Instantiate, so this copy constructs its two
        // components, one on the root and one on the child.
        EXPECT_EQ(Spark::made, madeBefore + 2) << "then a new one is made";
        for (GameObject* go : {reused, fresh}) {
            const FussySpark* root = go->GetComponent<FussySpark>();
            const FussySpark* child = go->transform()->GetChild(0)->gameObject()->GetComponent<FussySpark>();
            EXPECT_FALSE(root->refuse || child->refuse);
            EXPECT_EQ(root->hits + child->hits, 0);
            // One Awake on the root and one on the child, for the reused copy just as for the new
            // one.
            EXPECT_EQ(root->awakes + child->awakes, 2);
        }
        Object::DestroyImmediate(reused);
        Object::DestroyImmediate(fresh);
        Object::DestroyImmediate(original);
    }
}

TEST_F(CopyPoolTest, ANewTemplateAtAFreedTemplatesAddressGetsNoneOfItsCopies) {
    GameObject* old = GameObject::CreateDetached("Old");
    old->AddComponent<Spark>()->label = "old";
    CopyAndDestroy(old);
    ASSERT_EQ(engine().copyPool().CopiesFrom(old), 1u);
    // Kept as a bare address to compare with, since the object behind it is about to go.
    const void* freed = old;
    Object::DestroyImmediate(old);
    Frame();  // its memory is given back at the end of the frame

    // A template of the same shape, at the same address if the allocator hands it out again.
    std::vector<GameObject*> others;
    GameObject* next = nullptr;
    // The templates that miss stay alive until the loop ends. Were each destroyed at once, its
    // memory could be handed out again and the tries would keep meeting the same address.
    for (int i = 0; i < 16 && !next; ++i) {
        GameObject* made = GameObject::CreateDetached("New");
        made->AddComponent<Spark>()->label = "new";
        if (static_cast<const void*>(made) == freed)
            next = made;
        else
            others.push_back(made);
    }
    for (GameObject* go : others) Object::DestroyImmediate(go);
    if (!next) GTEST_SKIP() << "the allocator did not hand the freed address out again";

    EXPECT_EQ(engine().copyPool().CopiesFrom(next), 0u) << "the old template's copies are not the new one's";
    const int madeBefore = Spark::made;
    GameObject* copy = Instantiate(next);
    // One more, as this template is a single object with a single Spark.
    EXPECT_EQ(Spark::made, madeBefore + 1) << "made new, not taken from the old template's shelf";
    EXPECT_EQ(copy->GetComponent<Spark>()->label, "new");
    Object::Destroy(copy);
    Frame();
    // Had the old template's copy still been counted under this address, the result would be 2.
    EXPECT_EQ(engine().copyPool().CopiesFrom(next), 1u) << "its own copy, alone on its shelf";
    Object::DestroyImmediate(next);
}

}  // namespace
