/*
 * Paints a skin's colours onto one row and tracks whether the row is locked, a flag that decides
 * if Select and UnSelect have any effect.
 */
#include "menus/items/UI_Skin.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/TypeRegistry.h"
#include "engine/fx/Material.h"
#include "engine/ui/Graphic.h"
#include "game/character/Skin.h"

using namespace engine;

namespace {
const TypeRegistration<UI_Skin, KVBehaviour> kType{"UI_Skin"};

void Tint(const Ref<Image>& image, const Ref<Material>& material) {
    // A missing material leaves the image's colour as it was.
    if (image && material) image->color = material->color();
}
}  // namespace

void UI_Skin::Fields(FieldVisitor& f) {
    KVBehaviour::Fields(f);
    f("_colorSkin1", _colorSkin1);
    f("_colorSkin2", _colorSkin2);
    f("_colorSkin3", _colorSkin3);
    f("_outLine", _outLine);
    f("_lockedImage", _lockedImage);
}

void UI_Skin::SetColors(const Skin* skin) {
    if (!skin) return;
    Tint(_colorSkin1, skin->first);
    Tint(_colorSkin2, skin->second);
    Tint(_colorSkin3, skin->third);
}

void UI_Skin::Lock(bool state) {
    // The flag starts true, so a row ignores Select until Lock(false) has been called.
    _locked = state;
    if (_lockedImage) _lockedImage->SetActive(state);
}

void UI_Skin::Select() {
    if (!_locked && _outLine) _outLine->SetActive(true);
}

void UI_Skin::UnSelect() {
    // To clear an outline, call this before Lock(true); afterwards it does nothing.
    if (!_locked && _outLine) _outLine->SetActive(false);
}
