#include "services/bridges/FirebaseManager.h"

#include "engine/assets/TypeRegistry.h"

namespace {
const engine::TypeRegistration<FirebaseManager, BaseManager> kType{"FirebaseManager"};
}  // namespace
