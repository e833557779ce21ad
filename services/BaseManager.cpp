/*
 * Holds the static hub and cross-promotion references shared by the services managers, empties
 * both on a static reset, and keeps the ordinary destruction work from running once the
 * application has announced its quit.
 */
#include "services/BaseManager.h"

#include "engine/core/StaticReset.h"
#include "services/KVManager.h"
#include "services/ads/Ads.h"

engine::Ref<KVManager> BaseManager::KVMANAGER;
engine::Ref<Ads> BaseManager::CROSSPROMO;

namespace {
engine::StaticReset g_reset([] {
    BaseManager::KVMANAGER.Reset();
    BaseManager::CROSSPROMO.Reset();
});
}  // namespace

void BaseManager::SetKvManager(KVManager* hub) {
    KVMANAGER = hub;
}
void BaseManager::SetCrossPromo(Ads* ads) {
    CROSSPROMO = ads;
}

void BaseManager::OnApplicationQuit() {
    isQuitting = true;
}

void BaseManager::OnDestroy() {
    if (isQuitting) return;
    OnDestroyNotQuitting();
}
