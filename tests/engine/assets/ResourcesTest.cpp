/*
 * Writes small asset files into a test folder and loads them back through Resources, by a path
 * without extension and a wanted type. The type decides which file or which part of a file
 * answers, so the fixture places files whose names or folders nearly collide. A test-only
 * importer, registered before the tests run, stands beside the audio and sprite kinds. The tests
 * check sharing of loaded objects within one engine run, a clean start after a restart, and the
 * single error logged for a broken file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Fixtures.h"
#include "TestTypes.h"
#include "engine/assets/JsonFields.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Sprite.h"
#include "support/AssetFiles.h"

using namespace engine;
using namespace attest;

namespace {

// An asset kind brought by an importer, as the audio and sprite loaders add theirs.
class TestClip : public Object {
public:
    std::string data;
};
const TypeRegistration<TestClip> kClipType{"TestClip"};
// The lambda is called at once so that the registration, which is a statement, can run while
// namespace-scope constants are initialised. The type above is registered first, as constants in
// one source file initialise from top to bottom.
const bool kClipImporter = [] {
    // The extension is given in capitals while the files end in .tclip, so the tests also rely on
    // matching that ignores case.
    Resources::RegisterImporter({{".TCLIP"}, [](const std::filesystem::path& file, std::string& error) {
                                     std::ifstream in(file);
                                     std::stringstream s;
                                     s << in.rdbuf();
                                     // An importer reports failure by filling error and handing
                                     // back null. This exact content is what the broken clip test
                                     // writes.
                                     if (s.str() == "broken") {
                                         error = "not a clip";
                                         return std::unique_ptr<Object>();
                                     }
                                     auto clip = std::make_unique<TestClip>();
                                     clip->data = s.str();
                                     // Converted explicitly because a lambda without a stated
                                     // return type needs the same type in both of its returns.
                                     return std::unique_ptr<Object>(std::move(clip));
                                 }});
    return true;
}();

// Reduces assets to their names so that a list and its order can be compared in one check.
template <class T>
std::vector<std::string> Names(const std::vector<T*>& assets) {
    std::vector<std::string> out;
    for (T* a : assets) out.push_back(a->name());
    return out;
}

// The files are chosen to collide: a clip and a text file both called Jump, a second Jump in a
// subfolder, a folder I18nBase that begins like I18n, and a template lying among the configs.
class ResourcesTest : public kvtest::AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        WriteResource("Configs/Fast.json", kFastConfig);
        WriteResource("Configs/Slow.json", kSlowConfig);
        WriteResource("Configs/readme.txt", "not a config");
        WriteResource("Configs/Spark.json", kSparkTemplate);
        WriteResource("I18n/fr.txt", "{\"hello\":\"bonjour\"}");
        WriteResource("I18n/en.json", "{\"hello\":\"hello\"}");
        WriteResource("I18n/more/de.txt", "{\"hello\":\"hallo\"}");
        WriteResource("I18nBase/en.txt", "{}");
        WriteResource("Sounds/Effects/Jump.tclip", "jump");
        WriteResource("Sounds/Effects/Hit.tclip", "hit");
        WriteResource("Sounds/Effects/Old/Jump.tclip", "old jump");
        WriteResource("Sounds/Effects/Jump.txt", "notes about the jump");
    }
};

TEST_F(ResourcesTest, TypedLoadsPickTheMatchingAsset) {
    // The path carries no extension; the requested type selects among the files that fit it.
    EXPECT_EQ(Resources::Load<TextAsset>("Configs/readme")->text(), "not a config");
    EXPECT_EQ(Resources::Load<TextAsset>("Configs/Fast")->text(), kFastConfig)
        << "any text file reads as text";
    EXPECT_EQ(Resources::Load<TextAsset>("I18n/en")->name(), "en");
    EXPECT_EQ(Resources::Load<AtConfig>("Configs/Fast")->label, "fast");
    // Slashes at either end are ignored, and both spellings give the same object, not just equal
    // ones.
    EXPECT_EQ(Resources::Load<AtConfig>("/Configs/Fast/"), Resources::Load<AtConfig>("Configs/Fast"));
    EXPECT_EQ(Resources::Load<TestClip>("Sounds/Effects/Jump")->data, "jump")
        << "beside a text file of that name";
    EXPECT_EQ(Resources::Load<AtConfig>("Configs/Spark"), nullptr) << "a template is no config";
    EXPECT_EQ(Resources::Load<GameObject>("Configs/Fast"), nullptr);
    // Asking for a component type on a template yields the component of the template's own object,
    // the same pointer as going through the GameObject.
    EXPECT_EQ(Resources::Load<AtEarly>("Configs/Spark"),
              Resources::Load<GameObject>("Configs/Spark")->GetComponent<AtEarly>());
    EXPECT_EQ(Resources::Load<AtConfig>("Configs/Missing"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>(""), nullptr);
    EXPECT_EQ(logs().Count(LogLevel::Error), 0) << "a missing asset is no error";
    // The reverse lookup gives the path in its plain form, without extension or outer slashes.
    EXPECT_EQ(Resources::PathOf(Resources::Load<AtConfig>("Configs/Fast")), "Configs/Fast");
}

// The order follows the whole path and not the asset name: more/de sorts after fr, so "de" comes
// last.
TEST_F(ResourcesTest, LoadAllListsAFolderAndItsSubfoldersInPathOrder) {
    EXPECT_EQ(Names(Resources::LoadAll<TextAsset>("I18n")), (std::vector<std::string>{"en", "fr", "de"}))
        << "I18nBase is another folder";
    // The template and the text file in the same folder are left out, as they are no AtConfig.
    EXPECT_EQ(Names(Resources::LoadAll<AtConfig>("Configs")), (std::vector<std::string>{"Fast", "Slow"}));
    EXPECT_EQ(Names(Resources::LoadAll<TestClip>("Sounds/Effects")),
              (std::vector<std::string>{"Hit", "Jump", "Jump"}))
        << "two assets may share a name";
    EXPECT_TRUE(Resources::LoadAll<TestClip>("Sounds/Nothing").empty());
    // Listing a folder hands out the same shared objects as loading by path.
    EXPECT_EQ(Resources::LoadAll<AtConfig>("Configs")[0], Resources::Load<AtConfig>("Configs/Fast"));
}

TEST_F(ResourcesTest, DataAssetsAreSharedForOneRunAndFreshForTheNext) {
    AtConfig* fast = Resources::Load<AtConfig>("Configs/Fast");
    // Changes the shared object itself, so the next load in this run sees 100.
    fast->speed = 100.0f;
    EXPECT_EQ(Resources::Load<AtConfig>("Configs/Fast")->speed, 100.0f);
    EXPECT_EQ(fast->next.get(), Resources::Load<AtConfig>("Configs/Slow"));
    // A reference to another asset is written as its resource path and not as a copy of its
    // fields.
    EXPECT_EQ(JsonFieldWriter::Write(*fast).dump(),
              R"({"speed":100.0,"label":"fast","next":{"asset":"Configs/Slow"}})");
    // The pointer fast belongs to the run that ends here and must not be used afterwards.
    RestartEngine();
    // 9 is the value in the file, so the 100 set above was neither kept nor written back.
    EXPECT_EQ(Resources::Load<AtConfig>("Configs/Fast")->speed, 9.0f);
}

TEST_F(ResourcesTest, BrokenAssetsLogOneErrorAndLoadAsNothing) {
    struct Case {
        const char* file;
        const char* text;
        const char* mention;
    };
    const Case cases[] = {
        {"Bad/Type.json", R"({"type": "Nope", "fields": {}})", "unknown data asset type 'Nope'"},
        {"Bad/Field.json", R"({"type": "AtConfig", "fields": {"speed": "fast"}})",
         "asset 'Field' (AtConfig), field 'speed': expected a number, got a string"},
        {"Bad/Member.json", R"({"type": "AtConfig", "field": {}})", "unknown member 'field'"},
        {"Bad/Ref.json", R"({"type": "AtConfig", "fields": {"next": {"ref": "A"}}})", "needs an object tree"},
        {"Bad/Json.json", R"({"type": )", "invalid JSON"},
        {"Bad/Clip.tclip", "broken", "not a clip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Clearing per case lets the count below be exactly one for each file.
        logs().Clear();
        WriteResource(c.file, c.text);
        std::string path = c.file;
        // Cuts at the last dot, turning "Bad/Type.json" into the load path "Bad/Type".
        path = path.substr(0, path.rfind('.'));
        // Asking for the base type accepts an asset of whatever kind, so null means that nothing
        // at all was loaded.
        EXPECT_EQ(Resources::Load<Object>(path), nullptr);
        // An assertion, because the messages below read the first log entry.
        ASSERT_EQ(logs().Count(LogLevel::Error), 1);
        EXPECT_TRUE(logs().Contains(std::string("Resources/") + c.file)) << logs().entries()[0].message;
        EXPECT_TRUE(logs().Contains(c.mention)) << logs().entries()[0].message;
    }
}

TEST_F(ResourcesTest, SoundClipsAndSpritesLoadByResourcePath) {
    // A 16-bit mono WAV of four samples and a PNG header of 2 x 3 pixels.
    std::string wav = "RIFF";
    // WAV numbers are stored low byte first: 8000 is 0x1F40 and becomes 40 1F 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto u16 = [&](uint16_t v) {
        wav += static_cast<char>(v & 0xFF);
        wav += static_cast<char>(v >> 8);
    };
    // The RIFF size counts what follows it: 36 bytes of remaining headers plus 8 bytes of samples.
    u32(36 + 8);
    wav += "WAVEfmt ";
    // The format block is 16 bytes long: PCM, one channel, 8000 samples a second, 16000 bytes a
    // second (8000 times 2), 2 bytes per sample frame and 16 bits per sample. These values have to
    // agree with one another.
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(16000);
    u16(2);
    u16(16);
    wav += "data";
    // 8 bytes at 2 bytes per sample give the 4 samples expected below.
    u32(8);
    wav += std::string(8, '\0');
    WriteResource("Sounds/Musics/Theme.wav", wav);
    const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                 'I',  'H', 'D', 'R', 0,    0,    0,    2,    0, 0, 0, 3};
    // The length is passed explicitly because the data contains zero bytes, at the first of which
    // a plain character pointer would end the string.
    WriteResource("Sprites/I18n/EN.png", std::string(reinterpret_cast<const char*>(png), sizeof png));

    AudioClip* theme = Resources::Load<AudioClip>("Sounds/Musics/Theme");
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme->name(), "Theme");
    EXPECT_EQ(theme->samples(), 4);
    // The fixture's .tclip files also lie under Sounds, but they load as TestClip and are not
    // counted.
    EXPECT_EQ(Resources::LoadAll<AudioClip>("Sounds").size(), 1u);
    Sprite* flag = Resources::Load<Sprite>("Sprites/I18n/EN");
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->size, glm::vec2(2, 3));
}

}  // namespace
