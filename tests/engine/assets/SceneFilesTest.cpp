/*
 * Loads scenes and object templates from JSON text and checks the objects they build, the order in
 * which components wake, and the errors for bad input. Scene files are opened by name through
 * SceneManager, templates by path through Resources, and both may point at other objects by "ref"
 * and at assets by "asset". One table of bad object entries is run through both routes, with small
 * text substitutions to suit the different root names and reference paths. A bad file must fail as
 * a whole: no template objects are left over and the scene stays empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "Fixtures.h"
#include "TestTypes.h"
#include "engine/assets/Resources.h"
#include "engine/core/Layers.h"
#include "engine/core/Scene.h"
#include "support/AssetFiles.h"

using namespace engine;
using namespace attest;

namespace {

using SceneFilesTest = kvtest::AssetTest;

// World refers to Player/Camera, which comes later in the file, so references can only be resolved
// once the objects of the file exist.
TEST_F(SceneFilesTest, SceneLoadsByNameAndWakesAllRootsAsOneBatch) {
    WriteResource("Configs/Fast.json", kFastConfig);
    WriteResource("Configs/Slow.json", kSlowConfig);
    WriteAsset("Scenes/Level.json", R"({"objects": [
      {"name": "World", "layer": "Water", "components": [{"type": "AtMover", "fields": {
          "targetObject": {"ref": "Player/Camera"}, "config": {"asset": "Configs/Fast"}}}]},
      {"name": "Player", "rotation": [0, 90, 0], "components": [{"type": "AtEarly"}],
       "children": [{"name": "Camera", "position": [0, 2, -5], "components": [{"type": "AtBody"}]}]}
    ]})");
    // An object of the scene before, which the load has to remove.
    GameObject::Create("Old");
    // The load is complete when the call returns, as the checks follow without a frame in between.
    SceneManager::LoadScene("Level");

    Scene& scene = SceneManager::GetActiveScene();
    EXPECT_EQ(scene.name(), "Level");
    ASSERT_EQ(scene.rootCount(), 2);
    GameObject* world = scene.GetRootGameObjects()[0];
    GameObject* player = scene.GetRootGameObjects()[1];
    EXPECT_EQ(world->name(), "World");
    EXPECT_EQ(world->layer(), LayerMask::NameToLayer("Water"));
    EXPECT_EQ(GameObject::Find("Old"), nullptr);
    EXPECT_EQ(world->GetComponent<AtMover>()->targetObject.get(),
              player->transform()->Find("Camera")->gameObject());
    // The camera sits at (0, 2, -5) below a root turned 90 degrees about y. That turn carries z
    // into x, so the -5 shows up as world x.
    EXPECT_NEAR(player->transform()->Find("Camera")->position().x, -5.0f, 1e-4f)
        << "local pose under a turned root";
    // Player is second in the file, yet its AtEarly wakes first. Waking one root after the other
    // would have put World at the front.
    EXPECT_EQ(WakeLog(), (std::vector<std::string>{"Player:AtEarly", "World:AtMover", "Camera:AtBody"}))
        << "execution order across the roots of the file";
}

// The assets a scene refers to are read ahead on worker threads; they load as they would one by one.
TEST_F(SceneFilesTest, AssetsReadAheadLoadAsTheyWouldOneByOne) {
    WriteResource("Configs/Fast.json", kFastConfig);
    WriteResource("Configs/Slow.json", kSlowConfig);
    WriteResource("Sparks.json", kSparkTemplate);
    WriteResource("Configs/Broken.json", R"({"type": )");
    WriteAsset("Scenes/Level.json", R"({"objects": [
      {"name": "A", "components": [{"type": "AtMover", "fields": {
          "config": {"asset": "Configs/Fast"}, "prefab": {"asset": "Sparks"}}}]},
      {"name": "B", "components": [{"type": "AtMover", "fields": {"config": {"asset": "Configs/Slow"}}}]}
    ]})");
    // C refers to a good asset and D to one whose JSON is cut off, so the failure comes from just
    // one of the assets read ahead.
    WriteAsset("Scenes/Broken.json", R"({"objects": [
      {"name": "C", "components": [{"type": "AtMover", "fields": {"prefab": {"asset": "Sparks"}}}]},
      {"name": "D", "components": [{"type": "AtMover", "fields": {"config": {"asset": "Configs/Broken"}}}]}
    ]})");
    SceneManager::LoadScene("Level");

    const AtMover* a = GameObject::Find("A")->GetComponent<AtMover>();
    const AtMover* b = GameObject::Find("B")->GetComponent<AtMover>();
    // The three references are followed below, so a missing one has to stop the test here.
    ASSERT_TRUE(a->config && a->prefab && b->config);
    EXPECT_EQ(a->config->speed, 9.0f);
    // Slow is reached twice, by the next field of Fast and by B directly, and must not be built
    // twice.
    EXPECT_EQ(a->config->next.get(), b->config.get()) << "one asset, however reached";
    EXPECT_NE(a->prefab->GetComponent<AtEarly>(), nullptr);
    EXPECT_EQ(Resources::Load<AtConfig>("Configs/Fast"), a->config.get()) << "kept after the scene";
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);

    SceneManager::LoadScene("Broken");
    // The log was still free of errors before this load, so the count needs no clearing. Exactly
    // three means that reading ahead adds no report of its own for the broken file.
    EXPECT_EQ(logs().Count(LogLevel::Error), 3) << "the asset, the field, the scene";
    EXPECT_TRUE(logs().Contains("Resources/Configs/Broken.json: invalid JSON"));
    EXPECT_TRUE(logs().Contains("the asset 'Configs/Broken' couldn't be loaded"));
}

// One bad object entry together with the fragments its error has to contain. The same text serves
// templates and scenes, so it must not name its root.
struct BadCase {
    const char* name;
    const char* text;
    // Each fragment is looked up separately in one message, so the wording between them is free.
    std::vector<std::string> mentions;  // file, object path, component and field
};

// Each object entry below is placed as a template's root (file Resources/Bad/<Case>.json, root named
// <Case>) and as a scene's root named Bad (file Scenes/<Case>.json). '@' stands for the root's name in
// object paths, "$/" for the start of a reference path (nothing in a template, the root's name in a
// scene).
const BadCase kBadCases[] = {
    {"InvalidJson", R"({"name": "Root", "components": [)", {"invalid JSON"}},
    {"UnknownType",
     R"({"children": [{"name": "Child", "components": [{"type": "Nope"}]}]})",
     {"object '@/Child'", "component 'Nope'", "unknown type 'Nope'"}},
    {"UnknownField",
     R"({"components": [{"type": "AtMover", "fields": {"sped": 1}}]})",
     {"object '@'", "component 'AtMover'", "field 'sped'", "unknown field"}},
    {"WrongKind",
     R"({"components": [{"type": "AtMover", "fields": {"lives": "three"}}]})",
     {"field 'lives'", "expected an integer, got a string"}},
    {"WrongKindInList",
     R"({"components": [{"type": "AtMover", "fields": {"parts": [{}, {"count": [1]}]}}]})",
     {"field 'parts[1].count'", "expected an integer"}},
    {"MissingReference",
     R"({"components": [{"type": "AtMover", "fields": {"targetObject": {"ref": "$/Nowhere"}}}]})",
     {"field 'targetObject'", "missing reference '$/Nowhere'"}},
    {"MissingComponent",
     R"({"children": [{"name": "Hips"}], "components": [{"type": "AtMover", "fields": {"body": {"ref": "$/Hips#AtBody"}}}]})",
     {"field 'body'", "no AtBody on that object"}},
    {"ComponentOfAnotherType",
     R"({"children": [{"name": "Hips", "components": [{"type": "AtEarly"}]}],
         "components": [{"type": "AtMover", "fields": {"bodies": [{"ref": "$/Hips#AtEarly"}]}}]})",
     {"field 'bodies[0]'", "can't be stored"}},
    {"ComponentIndexPastTheLast",
     R"({"children": [{"name": "Hips", "components": [{"type": "AtBody"}]}],
         "components": [{"type": "AtMover", "fields": {"body": {"ref": "$/Hips#AtBody:1"}}}]})",
     {"field 'body'", "no AtBody on that object"}},
    {"ComponentIndexNotANumber",
     R"({"children": [{"name": "Hips", "components": [{"type": "AtBody"}]}],
         "components": [{"type": "AtMover", "fields": {"body": {"ref": "$/Hips#AtBody:x"}}}]})",
     {"field 'body'", "index must be a number"}},
    {"MissingAsset",
     R"({"components": [{"type": "AtMover", "fields": {"config": {"asset": "Configs/None"}}}]})",
     {"field 'config'", "missing asset 'Configs/None'"}},
    {"UnknownObjectMember",
     R"({"children": [{"name": "Leg", "colour": 1}]})",
     {"object '@/Leg'", "field 'colour'", "unknown member"}},
    {"UnknownLayer", R"({"children": [{"name": "Leg", "layer": "Nowhere"}]})",
     {"object '@/Leg'", "field 'layer'", "unknown layer 'Nowhere'"}},
    {"UnknownLayerInAMask",
     R"({"components": [{"type": "AtMover", "fields": {"targets": ["Player", "Nowhere"]}}]})",
     {"field 'targets'", "unknown layer 'Nowhere'"}},
    {"MaskOfOtherThanNames",
     R"({"components": [{"type": "AtMover", "fields": {"targets": ["Player", 9]}}]})",
     {"field 'targets'", "expected a layer name"}},
    {"DataAssetAsComponent", R"({"components": [{"type": "AtConfig"}]})", {"'AtConfig' is not a component"}},
};

// The game's layers by name, on objects and in masks, as the level data writes them.
TEST_F(SceneFilesTest, LayersAndMasksByName) {
    // The ampersand belongs to the layer's name. It is one layer, number 10, and not a combination
    // of two.
    WriteResource("Dead.json", R"({"object": {"layer": "IgnoreThemself&Player", "components": [
        {"type": "AtMover", "fields": {"targets": ["Player", "Samurai", "Default"]}}]}})");
    // The numeric form: 768 is 256 + 512, bits 8 and 9, which are Player and Samurai.
    WriteResource("Bits.json", R"({"object": {"layer": 9, "components": [
        {"type": "AtMover", "fields": {"targets": 768}}]}})");
    GameObject* dead = Resources::Load<GameObject>("Dead");
    GameObject* bits = Resources::Load<GameObject>("Bits");
    ASSERT_TRUE(dead && bits);
    EXPECT_EQ(dead->layer(), 10);
    // Player is bit 8, Samurai bit 9 and Default bit 0, which makes 769.
    EXPECT_EQ(dead->GetComponent<AtMover>()->targets.value, (1 << 8) | (1 << 9) | 1);
    EXPECT_EQ(bits->layer(), LayerMask::NameToLayer("Samurai"));
    EXPECT_EQ(bits->GetComponent<AtMover>()->targets, LayerMask::GetMask({"Player", "Samurai"}));
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

// Replaces each occurrence, going on after the inserted text so that a replacement containing the
// searched text isn't matched again. With an empty replacement, "$/Hips#AtBody" becomes
// "Hips#AtBody". The searched text must not be empty: find would match at each position and the
// loop would not end.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(SceneFilesTest, BadTemplateFilesFailWholeWithOneClearError) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.name);
        logs().Clear();
        // Taken before the load, so that objects built before the error was met would show as a
        // difference.
        const size_t objectsBefore = engine().gameObjects().size();
        // Template paths start below the root.
        WriteResource(std::string("Bad/") + c.name + ".json",
                      "{\"object\": " + Replace(c.text, "$/", "") + "}");
        // The root has no name in the file except in the invalid JSON case, so errors call it by
        // the file's name.
        EXPECT_EQ(Resources::Load<GameObject>(std::string("Bad/") + c.name), nullptr);
        EXPECT_EQ(engine().gameObjects().size(), objectsBefore) << "no partial object is left";
        ASSERT_EQ(logs().Count(LogLevel::Error), 1);
        const std::string& error = logs().entries().back().message;
        EXPECT_NE(error.find(std::string("Resources/Bad/") + c.name + ".json"), std::string::npos) << error;
        // The reference mark is removed and '@' becomes the case name, so "object '@/Child'" is
        // searched for as "object 'UnknownType/Child'".
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(Replace(Replace(m, "$/", ""), "@", c.name)), std::string::npos)
                << error << "\n  lacks: " << m;
        // The second attempt must fail from memory of the first, without logging again.
        EXPECT_EQ(Resources::Load<GameObject>(std::string("Bad/") + c.name), nullptr);
        EXPECT_EQ(logs().Count(LogLevel::Error), 1) << "a failed file is reported once";
    }
}

// Runs the same table through scenes, where the bad entry is one root among two.
TEST_F(SceneFilesTest, BadSceneFilesLeaveTheSceneEmpty) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.name);
        logs().Clear();
        // Scene paths start with the root's name; the good root before the bad one must not stay.
        const std::string entry = "{\"name\": \"Bad\", " + Replace(c.text, "$/", "Bad/").substr(1);
        // The case text lost its opening brace above, so entry now begins with the name Bad
        // followed by the case's own members. It is placed as the second root of the file.
        WriteAsset(std::string("Scenes/") + c.name + ".json",
                   R"({"objects": [{"name": "Good", "components": [{"type": "AtBody"}]}, )" + entry + "]}");
        SceneManager::LoadScene(c.name);
        EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
        // The good root has a component that would have logged its waking, so an empty log shows
        // that nothing wakes until the whole file has been built.
        EXPECT_TRUE(WakeLog().empty()) << "nothing woke";
        // At least one and not exactly one: a failing scene can log several errors, as the broken
        // scene above does with three.
        ASSERT_GE(logs().Count(LogLevel::Error), 1);
        // The first error is the one that has to name the file and the cause; later ones are not
        // examined.
        const std::string& error = logs().entries().front().message;
        EXPECT_NE(error.find(std::string("Scenes/") + c.name + ".json"), std::string::npos) << error;
        for (const std::string& m : c.mentions)
            EXPECT_NE(error.find(Replace(Replace(m, "$/", "Bad/"), "@", "Bad")), std::string::npos)
                << error << "\n  lacks: " << m;
    }
}

// The number after the colon counts from zero among the components of that type, and a reference
// without it means the first. Nothing stands before the '#', so the references point at the
// template's root itself. The masses 1 and 2 tell the two bodies apart.
TEST_F(SceneFilesTest, IndexedReferencePicksOneOfSeveralComponentsOfAType) {
    WriteResource("Twin.json", R"({"object": {"components": [
        {"type": "AtBody", "fields": {"mass": 1}}, {"type": "AtBody", "fields": {"mass": 2}},
        {"type": "AtMover", "fields": {"bodies": [{"ref": "#AtBody:1"}, {"ref": "#AtBody:0"}, {"ref": "#AtBody"}]}}]}})");
    auto* mover = Resources::Load<AtMover>("Twin");
    ASSERT_NE(mover, nullptr);
    // Asserted before the list is indexed.
    ASSERT_EQ(mover->bodies.size(), 3u);
    // "#AtBody:1" is the second body, the one with mass 2.
    EXPECT_EQ(mover->bodies[0]->mass, 2.0f);
    EXPECT_EQ(mover->bodies[1]->mass, 1.0f);
    EXPECT_EQ(mover->bodies[2]->mass, 1.0f);
}

// After the failed load there is still an active scene that can be asked for its roots, and the
// error names the file that was looked for.
TEST_F(SceneFilesTest, MissingSceneFileIsAnErrorNotACrash) {
    SceneManager::LoadScene("Nowhere");
    EXPECT_EQ(SceneManager::GetActiveScene().rootCount(), 0);
    EXPECT_TRUE(logs().Contains("Scenes/Nowhere.json"));
}

// The template's only component wants the template being loaded as its prefab. The load has to
// notice this and end with null, since following the reference would start the same load again
// without end.
TEST_F(SceneFilesTest, TemplateReferringToItselfAsAnAssetFailsCleanly) {
    WriteResource(
        "Loop.json",
        R"({"object": {"components": [{"type": "AtMover", "fields": {"prefab": {"asset": "Loop"}}}]}})");
    EXPECT_EQ(Resources::Load<GameObject>("Loop"), nullptr);
    EXPECT_TRUE(logs().Contains("refers to itself"));
}

}  // namespace
