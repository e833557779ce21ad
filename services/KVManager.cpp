#include "services/KVManager.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/StaticReset.h"

engine::Ref<KVManager> KVManager::instance;

namespace {
engine::StaticReset g_reset([] { KVManager::instance.Reset(); });
const engine::TypeRegistration<KVManager, BaseManager> kType{"KVManager"};
}  // namespace
