/*
 * Gives scripted components shared access to the scene's unique objects and the hub, plus delayed
 * callbacks and keyboard input. Slots register themselves in one list, and a wake-up searches the
 * scene roots while any of them is empty. Callbacks and keyboard watching run as routines on the
 * component, so they continue over later frames.
 */
#include "game/core/KVBehaviour.h"

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/StaticReset.h"
#include "engine/core/TypeRegistry.h"

using namespace engine;

Ref<Game> KVBehaviour::GAME;
Ref<DataManager> KVBehaviour::DATAMANAGER;
Ref<ResourcesManager> KVBehaviour::RESOURCESMANAGER;
Ref<KVManager> KVBehaviour::KVMANAGER;
Ref<Player> KVBehaviour::PLAYER;
Ref<Cam> KVBehaviour::CAM;
const Ref<KVManager>* KVBehaviour::hubInstance = nullptr;

namespace {
// Each scene slot resets with its declaration; the hub's copy is this base's own.
StaticReset g_reset([] { KVBehaviour::KVMANAGER = Ref<KVManager>(); });
}  // namespace

// The list is a function-local static, so it is built on first use and slots registered during
// static initialisation in other source files find it ready.
std::vector<KVBehaviour::SceneSlotAccess>& KVBehaviour::SceneSlots() {
    static std::vector<SceneSlotAccess> slots;
    return slots;
}

void KVBehaviour::AddSceneSlot(SceneSlotAccess access) { SceneSlots().push_back(std::move(access)); }

bool KVBehaviour::SceneSlotsSet() {
    for (const SceneSlotAccess& slot : SceneSlots())
        if (!slot.isSet()) return false;
    return true;
}

// Roots are visited in order and a filled slot is left alone, so the first root that holds a match
// wins. The walk ends as soon as no slot is empty.
void KVBehaviour::FillSceneSlots() {
    for (GameObject* root : SceneManager::GetActiveScene().GetRootGameObjects()) {
        for (const SceneSlotAccess& slot : SceneSlots()) slot.fillFrom(root);
        if (SceneSlotsSet()) return;
    }
}

void KVBehaviour::Awake() {
    // The hub is copied anew at each wake-up, so a replaced hub reaches the shared slot; without a
    // hub the slot becomes empty.
    KVMANAGER = hubInstance ? *hubInstance : Ref<KVManager>();
    if (!SceneSlotsSet()) FillSceneSlots();
}

bool KVBehaviour::ResetForReuse() {
    if (!Behaviour::ResetForReuse()) return false;
    isQuitting = false;
    // Dropping the keyboard also silences a watcher still waiting on it, because its keyboard no
    // longer equals the member.
    _keyboard.reset();
    _keyboardAction = nullptr;
    return true;
}

void KVBehaviour::OnApplicationQuit() { isQuitting = true; }

void KVBehaviour::OnDestroy() {
    if (isQuitting) return;
    OnDestroyNotQuitting();
}

void KVBehaviour::InvokeCallback(float delay, Callback lambda, bool unscaleTIme) {
    StartRoutine(_InvokeCallback(delay, std::move(lambda), unscaleTIme));
}

Routine KVBehaviour::_InvokeCallback(float delay, Callback lambda, bool unscaleTIme) {
    // Both waits resume at a later frame even for a delay of 0.
    if (unscaleTIme) {
        co_await WaitForSecondsRealtime(delay);
    } else {
        co_await WaitForSeconds(delay);
    }
    if (lambda) lambda();
}

// A screen 624 pixels wide gives 0.5, and one 1248 wide gives 1.
float KVBehaviour::ScreenScaleW() const { return static_cast<float>(Screen::width()) / 1248.0f; }
float KVBehaviour::ScreenScaleH() const { return static_cast<float>(Screen::height()) / 2688.0f; }

void KVBehaviour::OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                               KeyboardType keyboardType, bool autocorrection, bool multiline, bool secure, bool alert,
                               const std::string& textPlaceholder, int characterLimit) {
    _keyboardAction = std::move(action);
    _keyboard = Keyboard::Open(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder,
                               characterLimit);
    StartRoutine(WatchKeyboard());
}

Routine KVBehaviour::WatchKeyboard() {
    // The local copy keeps this keyboard alive while waiting and identifies it afterwards. If
    // OpenKeyboard has been called again meanwhile, the comparison below fails and the old text
    // does not reach the new action.
    std::shared_ptr<TouchKeyboard> keyboard = _keyboard;
    while (keyboard->active()) co_await NextFrame();
    if (keyboard->status() == KeyboardStatus::Done && keyboard == _keyboard && _keyboardAction) _keyboardAction(keyboard->text);
}
