/*
 * Breaks a private copy of the sample assets in one known way, runs the built game on it in a
 * child process, and checks the exit code and the text it printed. The JSON helpers locate and
 * edit objects in the parsed documents, and the Edit functions wrap them in a read, change,
 * write-back cycle. A table of faults drives the first test, where the game must stop; the second
 * test makes two milder edits and expects a level to be played. Edits must be on disk before the
 * game starts, since the child process shares nothing else with the test.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameRun.h"

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

Json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return Json::parse(in);
}
// The stream is a temporary, so it is flushed and closed at the end of the statement and the game
// started later sees the whole file.
void WriteJson(const fs::path& file, const Json& doc) {
    std::ofstream(file, std::ios::trunc) << doc.dump(2);
}
// Takes raw text instead of a document so that a case can write JSON that is cut off halfway,
// which WriteJson can't produce.
void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::trunc) << text;
}

// The object at `path` ("Game/Screens/MenuWin") among `roots` and their children.
Json& Find(Json& roots, const std::string& path) {
    Json* list = &roots;
    Json* found = nullptr;
    size_t start = 0;
    // For "Game/Screens" the first pass takes characters 0 to 3 and the second starts at 5; there
    // find returns npos, which is cut to the size 12, so start becomes 13 and the loop ends.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string name = path.substr(start, end - start);
        found = nullptr;
        // The search doesn't stop at a match, so the last of several siblings with the same name
        // is taken.
        for (Json& o : *list)
            if (o["name"] == name) found = &o;
        if (!found) throw std::runtime_error("no object " + path);
        // An object without children gets an empty array, so the next pass, or DropChild on the
        // returned object, has a list to work on.
        if (!found->contains("children")) (*found)["children"] = Json::array();
        list = &(*found)["children"];
        start = end + 1;
    }
    return *found;
}
// Returns a reference into the document, so writing through it changes what is saved; with several
// components of the type, the first is taken.
Json& Component(Json& object, const std::string& type) {
    for (Json& c : object["components"])
        if (c["type"] == type) return c;
    throw std::runtime_error("no component " + type);
}
// Erases every component of the type. The index steps back after an erase so the element that
// moved into the gap is looked at too; at index 0 it wraps around and the loop's increment brings
// it back to 0.
void DropComponent(Json& object, const std::string& type) {
    Json& list = object["components"];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]["type"] == type) list.erase(i--);
}
// Looks at direct children only, so a deeper object needs its parent located with Find first.
void DropChild(Json& object, const std::string& name) {
    Json& list = object["children"];
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]["name"] == name) list.erase(i--);
}

// One table row: `apply` gets the root of the copied assets and must change only files below it.
struct Fault {
    const char* name;
    std::function<void(const fs::path& assets)> apply;
    std::vector<std::string> message;  // parts of one line of the output, in order of importance
};

// These paths stay relative: joined to an absolute path, the assets root would be dropped and the
// edit would miss the copy.
const fs::path kConfig = "Resources/KVConfigData.json";
const fs::path kHub = "Resources/KVManager.json";
const fs::path kScene = "Scenes/Game.json";

// A scene file holds a list of root objects under "objects", while a template such as the hub
// holds a single one under "object".
void EditScene(const fs::path& assets, const std::function<void(Json& roots)>& edit) {
    Json doc = ReadJson(assets / kScene);
    edit(doc["objects"]);
    WriteJson(assets / kScene, doc);
}
void EditHub(const fs::path& assets, const std::function<void(Json& hub)>& edit) {
    Json doc = ReadJson(assets / kHub);
    edit(doc["object"]);
    WriteJson(assets / kHub, doc);
}
void EditConfig(const fs::path& assets, const std::function<void(Json& config)>& edit) {
    Json doc = ReadJson(assets / kConfig);
    edit(doc);
    WriteJson(assets / kConfig, doc);
}

// Content the game cannot run without stops it at start: one message naming the file, the object and
// what is missing, exit code 1, never a signal. The game runs on a copy of the sample content.
TEST(ContentChecks, EachFaultStopsTheGameWithItsMessage) {
    const Fault faults[] = {
        {"configuration: invalid JSON",
         [](const fs::path& a) { WriteText(a / kConfig, "{\"type\": \"KVConf"); },
         {"KVConfigData.json: invalid JSON", "KVManager.json", "couldn't be loaded"}},
        {"configuration: unknown type",
         [](const fs::path& a) { EditConfig(a, [](Json& c) { c["type"] = "NoSuchConfig"; }); },
         {"KVConfigData.json: unknown data asset type 'NoSuchConfig'"}},
        {"configuration: a wrong kind of value",
         [](const fs::path& a) { EditConfig(a, [](Json& c) { c["fields"]["Vibration"] = "yes"; }); },
         {"KVConfigData.json", "field 'Vibration'"}},
        {"configuration: missing file",
         [](const fs::path& a) { fs::remove(a / kConfig); },
         {"KVManager.json: object 'KVManager', component 'KVManager', field 'kvConfig': missing asset"}},
        {"hub template: invalid JSON",
         [](const fs::path& a) { WriteText(a / kHub, "{\"object\": {"); },
         {"KVManager.json: invalid JSON"}},
        {"hub template: no sound manager",
         [](const fs::path& a) { EditHub(a, [](Json& hub) { DropChild(hub, "SoundManager"); }); },
         {"KVManager.json: object 'KVManager': no active SoundManager below the hub"}},
        {"hub template: no hub component",
         [](const fs::path& a) { EditHub(a, [](Json& hub) { DropComponent(hub, "KVManager"); }); },
         {"KVManager.json: object 'KVManager': no KVManager component"}},
        {"game scene: no win screen",
         [](const fs::path& a) {
             // Here the field itself is removed, so the message says "no screen"; the next case
             // keeps the field and removes the object it refers to, which gives "missing
             // reference".
             EditScene(
                 a, [](Json& roots) { Component(Find(roots, "Game"), "Game")["fields"].erase("menuWin"); });
         },
         {"Game.json: object 'Game', component 'Game', field 'menuWin': no screen"}},
        {"game scene: a screen's object is gone",
         [](const fs::path& a) {
             EditScene(a, [](Json& roots) { DropChild(Find(roots, "Game/Screens"), "MenuWin"); });
         },
         {"Game.json: object 'Game', component 'Game', field 'menuWin': missing reference",
          "the game scene couldn't be loaded"}},
        {"animator controller: invalid JSON",
         [](const fs::path& a) {
             // Two messages are expected: one from reading the controller file and one from the
             // field that refers to it.
             WriteText(a / "Resources/Animators/Character.controller", "{\"states\": [");
         },
         {"] Resources/Animators/Character.controller: not valid JSON",
          "field 'controller': the asset 'Animators/Character' couldn't be loaded"}},
        {"game scene: an empty map order",
         [](const fs::path& a) {
             EditScene(a, [](Json& roots) {
                 Component(Find(roots, "ResourcesManager"), "ResourcesManager")["fields"]["mapOrder"] =
                     Json::array();
             });
         },
         {"Game.json: object 'ResourcesManager', component 'ResourcesManager', field 'mapOrder': no map"}},
        {"game scene: no saved progress",
         [](const fs::path& a) {
             // The object stays in the scene and only its component goes, so the message can name
             // no object.
             EditScene(a, [](Json& roots) { DropComponent(Find(roots, "DataManager"), "DataManager"); });
         },
         {"Game.json: no object with a DataManager component"}},
        {"character template: no animator",
         [](const fs::path& a) {
             const fs::path file = a / "Resources/Characters/Ninja.json";
             Json doc = ReadJson(file);
             DropComponent(doc["object"], "Animator");
             WriteJson(file, doc);
         },
         {"Characters/Ninja.json: object 'Ninja', component 'Character': no Animator"}},
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Every fault gets its own folder, so neither an earlier edit nor saved progress reaches
        // the next case.
        kvtest::TempFolder dir;
        const fs::path assets = dir.path / "assets";
        fs::copy(KV_ASSETS_DIR, assets, fs::copy_options::recursive);
        fault.apply(assets);
        // The paths are quoted for the shell here because RunGame passes its arguments on as they
        // are.
        const kvtest::GameRun run = kvtest::RunGame(
            "--assets-dir '" + assets.string() + "' --data-dir '" + (dir.path / "data").string() + "'",
            dir.path / "out.txt");
        EXPECT_FALSE(run.signalled) << run.output;
        EXPECT_EQ(run.exitCode, 1) << run.output;
        // Each part is searched for in the whole output on its own.
        for (const std::string& part : fault.message)
            EXPECT_NE(run.output.find(part), std::string::npos) << part << "\n" << run.output;
        EXPECT_EQ(run.output.find("Playing"), std::string::npos) << "stopped before the first level\n"
                                                                 << run.output;
    }
}

// Content the game can do without logs one warning and the level is played.
TEST(ContentChecks, AFaultTheGameCanDoWithoutWarnsOnceAndPlays) {
    kvtest::TempFolder dir;
    const fs::path assets = dir.path / "assets";
    fs::copy(KV_ASSETS_DIR, assets, fs::copy_options::recursive);
    // The hub keeps its SoundManager, which the game requires, and loses only that component's
    // effect source.
    EditHub(assets, [](Json& hub) {
        for (Json& child : hub["children"])
            for (Json& c : child["components"])
                if (c["type"] == "SoundManager") c["fields"].erase("pfSoundElement");
    });
    // 99 lies outside the range the game accepts for this setting, and the warning must repeat the
    // number.
    EditScene(assets, [](Json& roots) {
        Component(Find(roots, "ResourcesManager"), "ResourcesManager")["fields"]["ignoreFirstMapRandom"] = 99;
    });
    const kvtest::GameRun run = kvtest::RunGame(
        "--assets-dir '" + assets.string() + "' --data-dir '" + (dir.path / "data").string() + "'",
        dir.path / "out.txt");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("field 'pfSoundElement': no effect source"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("ignoreFirstMapRandom 99 is outside"), std::string::npos) << run.output;
    // Both faults must be reported below error level, so a single "[error]" line fails the test.
    EXPECT_EQ(run.output.find("[error]"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("level 1: "), std::string::npos) << run.output;
}

}  // namespace
