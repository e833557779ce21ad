#include "services/sound/SoundElement.h"

#include "engine/assets/Fields.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioSource.h"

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
