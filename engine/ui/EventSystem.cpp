/*
 * Finds which graphic and control lie under a screen point, turns claimed touches into presses and
 * runs the pending layout rebuilds. Graphics register themselves while enabled, and a hit test
 * scans that list for the candidate drawn last. ClaimTouch uses the hit test to pair a finger with
 * a control in _pressed, and ClaimedTouch repeats it when the finger lifts to decide whether to
 * press. Layout groups wait in _dirty until the Render phase handler rebuilds them.
 */
#include "engine/ui/EventSystem.h"

#include "engine/assets/Resources.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"

namespace engine {

namespace {

// Climbs from the object towards the root. An enabled group with blocksRaycasts off rejects the
// object at once; ignoreParentGroups ends the climb, but only after the remaining components of
// that same object have been checked.
bool BlocksRaycasts(const GameObject* go) {
    for (Transform* t = go->transform(); t; t = t->parent()) {
        bool stop = false;
        for (const auto& c : t->gameObject()->components()) {
            auto* group = dynamic_cast<CanvasGroup*>(c.get());
            if (!group || !group->enabled()) continue;
            if (!group->blocksRaycasts) return false;
            if (group->ignoreParentGroups) stop = true;
        }
        if (stop) break;
    }
    return true;
}

// Sibling indexes from the scene root down to the object: later in this order is drawn on top.
std::vector<int> DrawPath(const GameObject* go) {
    std::vector<int> path;
    for (Transform* t = go->transform(); t; t = t->parent()) path.push_back(t->GetSiblingIndex());
    std::reverse(path.begin(), path.end());
    return path;
}

// The root canvas with the higher sortingOrder wins. On a tie the sibling paths compare
// lexicographically: {0, 2} is above {0, 1, 5}, and a child at {0, 2, 0} is above its parent at
// {0, 2}. Both graphics must have a canvas, which GraphicAt checks first.
bool DrawnAbove(const Graphic* a, const Graphic* b) {
    int sa = a->canvas()->rootCanvas()->sortingOrder;
    int sb = b->canvas()->rootCanvas()->sortingOrder;
    if (sa != sb) return sa > sb;
    return DrawPath(a->gameObject()) > DrawPath(b->gameObject());
}

}  // namespace

UIModule::UIModule(Engine& engine) : _engine(engine) {
    engine.Module<InputModule>().AddInterceptor(this);
    engine.AddPhaseHandler(FramePhase::Render, [this] { RebuildDirtyLayouts(); });
}

UIModule::~UIModule() {
    if (auto* input = _engine.FindModule<InputModule>()) input->RemoveInterceptor(this);
}

void UIModule::Register(Graphic* graphic) {
    if (std::find(_graphics.begin(), _graphics.end(), graphic) == _graphics.end())
        _graphics.push_back(graphic);
}

void UIModule::Unregister(Graphic* graphic) {
    std::erase(_graphics, graphic);
}

Graphic* UIModule::GraphicAt(glm::vec2 point) const {
    Graphic* best = nullptr;
    for (Graphic* g : _graphics) {
        if (!g->raycastTarget || !g->isActiveAndEnabled() || !g->canvas()) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt || !rt->GetWorldRect().Contains(point)) continue;
        if (!BlocksRaycasts(g->gameObject())) continue;
        if (!best || DrawnAbove(g, best)) best = g;
    }
    return best;
}

Selectable* UIModule::SelectableAt(glm::vec2 point) const {
    Graphic* g = GraphicAt(point);
    return g ? g->GetComponentInParent<Selectable>() : nullptr;
}

bool UIModule::ClaimTouch(const Touch& touch) {
    if (_graphics.empty()) return false;
    Selectable* s = SelectableAt(touch.position);
    if (!s || !s->IsActive() || !s->IsInteractable()) return false;
    _pressed.emplace_back(touch.fingerId, Ref<Selectable>(s));
    return true;
}

void UIModule::ClaimedTouch(const Touch& touch) {
    if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) return;
    auto it = std::find_if(_pressed.begin(), _pressed.end(),
                           [&](const auto& p) { return p.first == touch.fingerId; });
    if (it == _pressed.end()) return;
    // The entry leaves _pressed before Press runs, so a handler that changes the list cannot
    // invalidate an iterator still in use here.
    Ref<Selectable> pressed = std::move(it->second);
    _pressed.erase(it);
    if (touch.phase == TouchPhase::Ended && pressed && SelectableAt(touch.position) == pressed.get())
        pressed->Press();
}

void UIModule::MarkDirty(LayoutGroup* group) {
    // A group already waiting is not queued again, so several changes in one frame cost one
    // rebuild.
    for (const auto& g : _dirty)
        if (g.get() == group) return;
    _dirty.emplace_back(group);
}

void UIModule::RebuildDirtyLayouts() {
    if (_dirty.empty()) return;
    // Swapping empties _dirty before the loop. A group marked during a rebuild therefore joins the
    // next run instead of growing the vector being iterated.
    _rebuilding.swap(_dirty);
    for (const auto& g : _rebuilding)
        if (g && g->isActiveAndEnabled()) g->Rebuild();
    _rebuilding.clear();
}

Sprite* UIModule::LoadSprite(const std::string& resourcePath) { return Resources::Load<Sprite>(resourcePath); }

Graphic* EventSystem::GraphicAt(glm::vec2 point) {
    return Engine::Current().Module<UIModule>().GraphicAt(point);
}
Selectable* EventSystem::SelectableAt(glm::vec2 point) {
    return Engine::Current().Module<UIModule>().SelectableAt(point);
}

}  // namespace engine
