/*
 * Checks the localisation from the stored tables to the texts on widgets. On a first start the
 * system language is mapped to a code and saved; later starts keep the saved code. Each
 * I18nElement takes the text beside it as its key when it wakes, registers with I18nManager and is
 * translated again at each SetLanguage(). I18nTablesTest runs a small hub over tables it writes
 * itself, so that missing, empty and broken entries can be set up, while ShippedI18nTest uses the
 * real tables and flags. The resources must be written before StartHub(), because the hub loads
 * the tables as it starts.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/storage/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "services/KVBootstrapper.h"
#include "services/KVManager.h"
#include "services/data/KVDataManager.h"
#include "services/i18n/I18nElement.h"
#include "services/i18n/I18nManager.h"
#include "services/i18n/I18nResourcesManager.h"
#include "services/i18n/LangSelector.h"
#include "support/AssetFiles.h"
#include "support/ServicesTest.h"

using namespace engine;

namespace {

// A hub with only the managers the localisation needs, over tables written by each test.
constexpr const char* kHubTemplate = R"({"object": {"name": "KVManager",
  "components": [{"type": "KVManager"}],
  "children": [
    {"name": "KVDataManager", "components": [{"type": "KVDataManager"}]},
    {"name": "I18nResourcesManager", "components": [{"type": "I18nResourcesManager"}]},
    {"name": "I18nManager", "components": [{"type": "I18nManager",
      "fields": {"i18NResourcesManager": {"ref": "I18nResourcesManager"}}}]}
  ]}})";

class I18nTablesTest : public kvtest::AssetTest {
protected:
    // The tables differ on purpose: French lacks QUIT, has an empty text under EMPTY, shares
    // SHARED with its base table and finds BASE_ONLY just there. Each lookup rule thus has a key
    // that shows it.
    void SetUp() override {
        AssetTest::SetUp();
        WriteResource("KVManager.json", kHubTemplate);
        WriteResource("I18n/EN.json", R"({"PLAY": "Play", "QUIT": "Quit"})");
        WriteResource("I18n/FR.json", R"({"PLAY": "Jouer", "EMPTY": "", "SHARED": "fr"})");
        WriteResource("I18nBase/FR.json", R"({"SHARED": "base", "BASE_ONLY": "Base seule"})");
    }
    void StartHub() { KVBootstrapper::ExecuteKVManager(); }
    I18nManager& i18n() { return *KVManager::instance->i18nManager(); }
    I18nResourcesManager& tables() { return *i18n().i18NResourcesManager; }
    KVDataManager& data() { return *KVManager::instance->dataManager(); }

    Text* TranslatedText(const std::string& key) {
        GameObject* go = GameObject::Create("Label");
        // The text with its key must exist before the I18nElement is added, because the element
        // looks for it as it wakes. Added the other way round, the element would log an error and
        // stay unregistered.
        go->AddComponent<Text>()->text = key;
        go->AddComponent<I18nElement>();
        return go->GetComponent<Text>();
    }
    MeshText* TranslatedMeshText(const std::string& key) {
        GameObject* go = GameObject::Create("MeshLabel");
        // Same order as in TranslatedText(), for the other kind of text component that an element
        // can translate.
        go->AddComponent<MeshText>()->text = key;
        go->AddComponent<I18nElement>();
        return go->GetComponent<MeshText>();
    }
};

TEST_F(I18nTablesTest, FirstStartSavesTheSystemLanguagesCode) {
    struct LanguageCase {
        SystemLanguage system;
        const char* saved;
    };
    // Several languages are saved under another one's code: Catalan and Basque as ES, Ukrainian as
    // RU, and Hindi and an unknown language as EN. Hebrew and Indonesian use the older codes IW
    // and IN, so a table for them has to carry those names.
    const LanguageCase cases[] = {
        {SystemLanguage::Catalan, "ES"},   {SystemLanguage::Basque, "ES"},
        {SystemLanguage::Hindi, "EN"},     {SystemLanguage::Unknown, "EN"},
        {SystemLanguage::Ukrainian, "RU"}, {SystemLanguage::ChineseTraditional, "ZH"},
        {SystemLanguage::Hebrew, "IW"},    {SystemLanguage::Indonesian, "IN"},
        {SystemLanguage::German, "DE"},    {SystemLanguage::Thai, "TH"},
    };
    for (const LanguageCase& c : cases) {
        RestartEngine();
        // Preferences outlive the restart; without this the code saved by the previous case would
        // win over the new system language.
        PlayerPrefs::DeleteAll();
        Platform::settings().systemLanguage = c.system;
        StartHub();
        EXPECT_EQ(data().GetLanguage(), c.saved) << SystemLanguageName(c.system);
        EXPECT_TRUE(data().HasLanguage()) << "saved whether or not a table exists";
    }
}

TEST_F(I18nTablesTest, ASavedLanguageIsKeptOverTheSystemLanguage) {
    StartHub();
    data().SetLanguage("FR");
    RestartEngine();
    // German would give DE on a first start, so reading FR shows that the saved code was used.
    Platform::settings().systemLanguage = SystemLanguage::German;
    StartHub();
    EXPECT_EQ(i18n().GetLanguage(), "FR");
}

TEST_F(I18nTablesTest, LookupsInTheSavedLanguage) {
    Platform::settings().systemLanguage = SystemLanguage::French;
    StartHub();
    EXPECT_EQ(i18n().GetString("PLAY", nullptr), "Jouer");
    EXPECT_EQ(i18n().GetString("SHARED", nullptr), "fr") << "the language's own table wins";
    EXPECT_EQ(i18n().GetString("BASE_ONLY", nullptr), "Base seule");
    EXPECT_EQ(i18n().GetString("EMPTY", nullptr), "EMPTY") << "an empty text shows its key";
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);

    // English has a text for QUIT, but a lookup doesn't fall back to it: the key itself is shown
    // and the miss is logged.
    EXPECT_EQ(i18n().GetString("QUIT", nullptr), "QUIT");
    EXPECT_EQ(logs().Count(LogLevel::Error,
                           "[KVManager.i18nManager] Couldn't find the FR translation for \"QUIT\""),
              1);
    // A miss isn't remembered, so the same lookup logs again and the total becomes 2.
    EXPECT_EQ(i18n().GetString("QUIT", nullptr), "QUIT");
    EXPECT_EQ(logs().Count(LogLevel::Error), 2) << "once per lookup";
}

TEST_F(I18nTablesTest, ALanguageWithoutTableShowsKeysAndFallsBackToEnglish) {
    StartHub();
    // No TH table exists, so GetLanguage() answers EN, yet lookups still go by the saved TH: PLAY
    // comes back as its key, not as the English "Play", and nothing is logged.
    data().SetLanguage("TH");
    EXPECT_EQ(i18n().GetLanguage(), "EN");
    EXPECT_EQ(i18n().GetString("PLAY", nullptr), "PLAY");
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(I18nTablesTest, ABrokenTableCountsAsEmptyAndTheOthersLoad) {
    // Each file is valid JSON of the wrong shape: an array instead of an object, a number as a
    // text, and a null beside a good entry.
    WriteResource("I18n/DE.json", R"(["Spielen"])");
    WriteResource("I18nBase/EN.json", R"({"PLAY": 3})");
    WriteResource("I18n/IT.json", R"({"PLAY": "Gioca", "BAD": null})");
    WriteResource("I18nBase/ES.json", "not json, but there is no ES table to complete");
    StartHub();
    // Four files are bad but three errors appear, because a base table is read only to complete a
    // main table and ES has none.
    EXPECT_EQ(logs().Count(LogLevel::Error), 3);
    EXPECT_EQ(logs().Count(LogLevel::Error, "I18n/DE"), 1);
    EXPECT_EQ(logs().Count(LogLevel::Error, "I18nBase/EN"), 1);
    EXPECT_EQ(logs().Count(LogLevel::Error, "I18n/IT"), 1);

    // A broken table is kept as an empty one, whereas a language without a table gives null, so
    // callers of GetStrings() have to expect both.
    ASSERT_NE(tables().GetStrings("DE"), nullptr);
    EXPECT_TRUE(tables().GetStrings("DE")->empty());
    EXPECT_EQ(tables().GetStrings("ES"), nullptr);
    EXPECT_EQ(tables().GetString("PLAY", "EN", nullptr), "Play") << "the English table keeps its own texts";
    EXPECT_EQ(tables().GetString("PLAY", "FR", nullptr), "Jouer");

    logs().Clear();
    data().SetLanguage("DE");
    EXPECT_EQ(i18n().GetLanguage(), "DE") << "the broken table still exists, empty";
    EXPECT_EQ(i18n().GetString("PLAY", nullptr), "PLAY");
    EXPECT_EQ(logs().Count(LogLevel::Error), 0) << "an empty table reports no missing key";
}

TEST_F(I18nTablesTest, ASwitchRetranslatesBothTextKindsAndPersists) {
    Platform::settings().systemLanguage = SystemLanguage::English;
    StartHub();
    Text* plain = TranslatedText("PLAY");
    MeshText* mesh = TranslatedMeshText("QUIT");
    EXPECT_EQ(plain->text, "Play");
    EXPECT_EQ(mesh->text, "Quit");
    int changes = 0;
    i18n().onChange.Add([&changes] { ++changes; });

    // The widget's text was already replaced by "Play", so the element must have kept the key PLAY
    // to be able to find "Jouer" now. The one call also saves the code and raises onChange once.
    i18n().SetLanguage("FR");
    EXPECT_EQ(plain->text, "Jouer");
    EXPECT_EQ(mesh->text, "QUIT") << "missing in French: the key";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(TranslatedText("SHARED")->text, "fr")
        << "a widget woken after the switch shows the new language";

    // The choice has to come back from the saved preferences; the system language was set to
    // English above and plays no part any more.
    RestartEngine();
    StartHub();
    EXPECT_EQ(i18n().GetLanguage(), "FR");
    EXPECT_EQ(TranslatedText("PLAY")->text, "Jouer");
}

TEST_F(I18nTablesTest, WidgetsWithoutTextAndDestroyedWidgets) {
    StartHub();
    GameObject* bare = GameObject::Create("Bare");
    // There is no text to take a key from, so the element logs an error and stays out of the
    // switch that follows.
    bare->AddComponent<I18nElement>();
    EXPECT_EQ(logs().Count(LogLevel::Error, "Text component not found for translation"), 1);
    // Not registered: a text added later is left alone by a switch.
    bare->AddComponent<Text>()->text = "PLAY";

    Text* gone = TranslatedText("PLAY");
    // The destroyed widget's element must no longer be reached by the switch, which would
    // otherwise touch a dead object. The widget made after it shows that the remaining ones are
    // still translated.
    Object::DestroyImmediate(gone->gameObject());
    Text* kept = TranslatedText("PLAY");
    i18n().SetLanguage("FR");
    EXPECT_EQ(bare->GetComponent<Text>()->text, "PLAY");
    EXPECT_EQ(kept->text, "Jouer");
}

TEST_F(I18nTablesTest, AWidgetWithoutTheServicesKeepsItsKey) {
    // StartHub() isn't called, so the element wakes with no manager to ask and has to leave the
    // text alone without logging.
    Text* text = TranslatedText("PLAY");
    EXPECT_EQ(text->text, "PLAY");
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

// The shipped tables and flags.
class ShippedI18nTest : public kvtest::ServicesTest {
protected:
    I18nManager& i18n() { return *hub()->i18nManager(); }
};

TEST_F(ShippedI18nTest, EveryKeyOfTheServicesScreensIsTranslatedWithAFlag) {
    StartHub();
    // The keys are read from the template and not from the running hub, where the woken elements
    // have already replaced them with translations.
    const auto* original = Resources::Load<GameObject>("KVManager");
    ASSERT_NE(original, nullptr);
    std::vector<std::string> keys;
    // The argument true includes inactive objects; the screens' hidden parts would be missed
    // without it.
    for (I18nElement* element : original->GetComponentsInChildren<I18nElement>(true)) {
        const Text* text = element->GetComponent<Text>();
        ASSERT_NE(text, nullptr) << element->gameObject()->name();
        keys.push_back(text->text);
    }
    // Guards against a search that finds next to nothing, which would let the loops below pass
    // without checking much.
    EXPECT_GE(keys.size(), 10u);
    for (const char* lang : {"EN", "FR", "DE"}) {
        const I18nResourcesManager::Table* table = i18n().i18NResourcesManager->GetStrings(lang);
        ASSERT_NE(table, nullptr) << lang;
        for (const std::string& key : keys) {
            // Looks into the table itself, because GetString() would answer a missing or empty
            // text with its key and hide the gap.
            const auto it = table->find(key);
            EXPECT_TRUE(it != table->end() && !it->second.empty()) << lang << " " << key;
        }
        EXPECT_NE(i18n().GetLangSprite(lang), nullptr) << lang;
    }
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(ShippedI18nTest, ASavedLanguageWithoutTableShowsTheEnglishFlag) {
    StartHub();
    i18n().SetLanguage("TH");
    EXPECT_EQ(i18n().GetLanguage(), "EN");
    EXPECT_EQ(i18n().GetCurrentSprite(), i18n().GetLangSprite("EN"));
    // Needed beside the comparison above, which would also hold if both sprites were null.
    EXPECT_NE(i18n().GetCurrentSprite(), nullptr);
    // The flag and the reported language are English, but the texts still follow the saved TH and
    // so show their keys.
    EXPECT_EQ(i18n().GetString("GDPR_ACCEPT", nullptr), "GDPR_ACCEPT");
    EXPECT_EQ(logs().Count(LogLevel::Error), 0);
}

TEST_F(ShippedI18nTest, AFlagButtonSwitchesToItsLanguage) {
    StartHub();
    GameObject* go = GameObject::Create("Flag");
    auto* selector = go->AddComponent<LangSelector>();
    // The button and the icon are set by hand before Init(), which puts the flag on the icon and
    // listens to the button.
    selector->bLang = go->AddComponent<Button>();
    selector->icon = go->AddComponent<Image>();
    int chosen = 0;
    selector->Init("DE", [&chosen] { ++chosen; });
    EXPECT_EQ(selector->icon->sprite.get(), i18n().GetLangSprite("DE"));
    // The callbacks add different amounts so that the sum tells which ran: 10 means just the
    // second, while 11 would mean that the first listener was still attached.
    selector->Init("FR", [&chosen] { chosen += 10; });
    EXPECT_EQ(selector->icon->sprite.get(), i18n().GetLangSprite("FR"));

    selector->bLang->Click();
    EXPECT_EQ(i18n().GetLanguage(), "FR");
    EXPECT_EQ(chosen, 10) << "Init replaces the earlier listener";
    // The callback is optional: with null the click still switches the language.
    selector->Init("EN", nullptr);
    selector->bLang->Click();
    EXPECT_EQ(i18n().GetLanguage(), "EN");
}

}  // namespace
