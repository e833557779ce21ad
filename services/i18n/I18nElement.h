#pragma once

#include <string>

#include "engine/core/Object.h"
#include "services/BaseManager.h"

namespace engine {
class MeshText;
class Text;
}  // namespace engine

/// Translates the text widget on its object: the text it holds when it wakes is its key.
class I18nElement : public BaseManager {
public:
    bool usingMeshText = false;

    void Awake() override;
    void OnDestroyNotQuitting() override;

    /// Sets the widget's text to the key's text in the saved language.
    void UpdateText();

    const std::string& key() const { return _key; }

private:
    std::string _key;
    engine::Ref<engine::Text> _text;
    engine::Ref<engine::MeshText> _meshText;
};
