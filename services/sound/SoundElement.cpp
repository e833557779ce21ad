/*
 * Registers a reusable effect source with the type registry, clears its per-use state before it is
 * handed out again, and announces its destruction to whoever subscribed.
 */
#include "services/sound/SoundElement.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"

namespace {
const engine::TypeRegistration<SoundElement, engine::Behaviour> kType{"SoundElement"};
}  // namespace

void SoundElement::Fields(engine::FieldVisitor& f) {
    engine::Behaviour::Fields(f);
    f("audioSource", audioSource);
}

void SoundElement::OnDestroy() {
    onDestroyAction.Invoke();
}

bool SoundElement::ResetForReuse() {
    if (!engine::Behaviour::ResetForReuse()) return false;
    time = 0.0;
    callerKeyed = false;
    // A reused element must not call back for its earlier entry.
    onDestroyAction.RemoveAll();
    onDestroyAction.Reserve(1);  // the manager's entry callback
    return true;
}
