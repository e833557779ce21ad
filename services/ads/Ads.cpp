/*
 * Registers the two cross-promotion types; on waking, the box publishes itself in the shared
 * static slot and moves its button far to the left.
 */
#include "services/ads/Ads.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<Ads, BaseManager> kAds{"Ads"};
const engine::TypeRegistration<UtilsAds, BaseManager> kUtilsAds{"UtilsAds"};
}  // namespace

void Ads::Fields(engine::FieldVisitor& f) {
    BaseManager::Fields(f);
    f("button", button);
}

void Ads::Awake() {
    CROSSPROMO = this;
    if (button) button->transform()->SetLocalPosition(glm::vec3(-10000.0f, 0.0f, 0.0f));
}
