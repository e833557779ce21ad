#include "services/i18n/I18nResourcesManager.h"

#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<I18nResourcesManager, BaseManager> kType{"I18nResourcesManager"};
}  // namespace
