#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace engine {

class Graphic;
class LayoutGroup;
class Selectable;
class Sprite;

/// The user interface's engine module. It takes the touches that begin on a control: a touch that
/// begins over an active, interactable control (the top-most raycast-target graphic under it belongs to
/// that control) is the control's, and the gesture service never sees it; when it ends still over the
/// same control, the control is pressed. It also runs the layout groups marked dirty at the end of the
/// frame and keeps the sprites loaded by path.
class UIModule : public EngineModule, public TouchInterceptor {
public:
    explicit UIModule(Engine& engine);
    ~UIModule() override;

    bool ClaimTouch(const Touch& touch) override;
    void ClaimedTouch(const Touch& touch) override;

    /// The top-most raycast-target graphic under a screen point (pixels), or nullptr.
    Graphic* GraphicAt(glm::vec2 screenPoint) const;
    /// The control owning the top-most graphic under the point (on its object or above), or nullptr.
    Selectable* SelectableAt(glm::vec2 screenPoint) const;

    /// The enabled graphics, in the order they were enabled.
    const std::vector<Graphic*>& graphics() const { return _graphics; }
    void Register(Graphic* graphic);
    void Unregister(Graphic* graphic);
    void MarkDirty(LayoutGroup* group);
    /// Runs the pending layout rebuilds.
    void RebuildDirtyLayouts();

    Sprite* LoadSprite(const std::string& resourcePath);

private:
    Engine& _engine;
    std::vector<Graphic*> _graphics;
    std::vector<std::pair<int, Ref<Selectable>>> _pressed;
    std::vector<Ref<LayoutGroup>> _dirty;
    std::vector<Ref<LayoutGroup>> _rebuilding;
};

/// Static view of the current engine's user-interface module.
class EventSystem {
public:
    static Graphic* GraphicAt(glm::vec2 screenPoint);
    static Selectable* SelectableAt(glm::vec2 screenPoint);
};

}  // namespace engine
