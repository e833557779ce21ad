/*
 * Links a button to an action through a rewarded advert: a click asks for the advert, and its
 * callback runs the stored action if the reward was earned. The action is looked up when the
 * callback runs, so one set while the advert plays is the one used.
 */
#include "menus/selection/BRewardedAction.h"

#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Selectable.h"
#include "services/KVManager.h"
#include "services/ads/AdsManager.h"

using namespace engine;

namespace {
const TypeRegistration<BRewardedAction, KVBehaviour> kType{"BRewardedAction"};
}

void BRewardedAction::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("bUnlock", bUnlock);
}

void BRewardedAction::Awake() {
    KVBehaviour::Awake();
    if (!bUnlock) return;
    bUnlock->onClick.Add(this, [this] {
        KVMANAGER->adsManager()->ShowRewarded([self = Ref<BRewardedAction>(this)](bool rewarded) {
            if (rewarded && self) self->ExecuteAction();
        });
    });
}

void BRewardedAction::ExecuteAction() {
    // Calling an empty std::function throws, so without an action the reward does nothing.
    if (_action) _action();
}
