/*
 * Starts the services hub with an attribution manager that records, by editing the loaded hub
 * template before the bootstrap runs. The accessors then walk from the live hub to its attribution
 * layer and on to the recorder or the SDK. Before the hub exists they answer with an empty list or
 * null.
 */
#include "support/ServicesTest.h"

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/platform/Platform.h"
#include "services/KVBootstrapper.h"
#include "services/bridges/MmpManager.h"

namespace kvtest {

namespace {
const engine::TypeRegistration<RecordingTenjin, TenjinManager> kRecordingTenjin{"RecordingTenjin"};
// `attributionEvents` returns a reference, so its empty answer needs an object that outlives the
// call.
const std::vector<std::string> kNoEvents;
}  // namespace

KVConfig& ServicesTest::config() {
    KVConfig* asset = engine::Resources::Load<KVConfig>("KVConfigData");
    EXPECT_NE(asset, nullptr) << "the configuration asset ships with the template";
    return *asset;
}

void ServicesTest::UseTestBuild() {
    engine::Platform::settings().isEditor = true;
}

KVManager* ServicesTest::StartHub() {
    // Patch the template of this run: the recorder takes the shipped attribution manager's place.
    engine::GameObject* original = engine::Resources::Load<engine::GameObject>("KVManager");
    EXPECT_NE(original, nullptr);
    if (!original) return nullptr;
    engine::Transform* mmpObject = original->transform()->Find("MmpManager");
    engine::Transform* tenjinObject = original->transform()->Find("MmpManager/TenjinManager");
    // A template that already has the recorder is left alone, so calling again adds no second one.
    if (mmpObject && tenjinObject && !tenjinObject->gameObject()->GetComponent<RecordingTenjin>()) {
        auto* shipped = tenjinObject->gameObject()->GetComponent<TenjinManager>();
        auto* recorder = tenjinObject->gameObject()->AddComponent<RecordingTenjin>();
        if (shipped) {
            // The key has to be copied while the shipped manager still exists, as the next line
            // destroys it.
            recorder->API_KEY = shipped->API_KEY;
            engine::Object::DestroyImmediate(shipped);
        }
        mmpObject->gameObject()->GetComponent<MmpManager>()->tenjinManager = recorder;
    }
    // Runs after the swap, since the hub is made from the template as it stands now.
    KVBootstrapper::ExecuteKVManager();
    return hub();
}

const std::vector<std::string>& ServicesTest::attributionEvents() const {
    if (!hub() || !hub()->mmpManager()) return kNoEvents;
    auto* recorder = dynamic_cast<RecordingTenjin*>(hub()->mmpManager()->tenjinManager.get());
    return recorder ? recorder->sent : kNoEvents;
}

}  // namespace kvtest

namespace kvtest {

engine::AttributionClient* ServicesTest::attributionSdk() const {
    if (!hub() || !hub()->mmpManager() || !hub()->mmpManager()->tenjinManager) return nullptr;
    return hub()->mmpManager()->tenjinManager->sdk();
}

}  // namespace kvtest
