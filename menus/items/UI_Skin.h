#pragma once

#include "engine/core/Object.h"
#include "game/core/KVBehaviour.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine
class Skin;

/// One skin-colour row of the character panel: the skin's three colours, its selection outline and its
/// lock picture.
class UI_Skin : public KVBehaviour {
public:
    engine::Ref<engine::Image> _colorSkin1;
    engine::Ref<engine::Image> _colorSkin2;
    engine::Ref<engine::Image> _colorSkin3;
    engine::Ref<engine::GameObject> _outLine;
    engine::Ref<engine::GameObject> _lockedImage;

    void Fields(engine::FieldVisitor& f) override;

    /// The three images take the main colours of the skin's first, second and third materials.
    void SetColors(const Skin* skin);
    bool isLocked() const { return _locked; }
    void Lock(bool state);
    /// Shows the outline; a locked row keeps its outline as it is.
    void Select();
    void UnSelect();

private:
    bool _locked = true;
};
