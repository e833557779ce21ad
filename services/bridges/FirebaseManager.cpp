#include "services/bridges/FirebaseManager.h"

#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<FirebaseManager, BaseManager> kType{"FirebaseManager"};
}  // namespace
