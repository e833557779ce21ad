/*
 * Builds parts of the game scene from detached objects, which join no scene until the root they
 * hang from is attached. Both larger builders create their children through `DetachedChild` and
 * store the new components straight in the fields of `Cam` or `Game`.
 */
#include "support/SceneBuilders.h"

#include "engine/camera/Camera.h"
#include "game/camera/Cam.h"
#include "game/flow/Game.h"
#include "menus/screens/AMenu.h"

using namespace engine;

namespace kvtest {

GameObject* DetachedChild(GameObject* parent, const std::string& name, const glm::vec3& localPosition) {
    GameObject* go = GameObject::CreateDetached(name);
    // Parenting comes before placing, so the position counts from the parent and replaces whatever
    // the new object had.
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(localPosition);
    return go;
}

// Gives back two things: `cam` is overwritten with the new component, and the returned root is
// what the caller attaches.
GameObject* BuildCamRig(Cam*& cam, const glm::vec3& targetPosition) {
    GameObject* camRoot = GameObject::CreateDetached("Cam");
    cam = camRoot->AddComponent<Cam>();
    GameObject* cameraObject = DetachedChild(camRoot, "Main Camera");
    cam->kvCamera = cameraObject->AddComponent<Camera>();
    cameraObject->AddComponent<CameraBrain>();
    cam->vcam = DetachedChild(camRoot, "VCam")->AddComponent<VirtualCamera>();
    cam->deadCam = DetachedChild(camRoot, "DeadCam")->AddComponent<VirtualCamera>();
    cam->camTarget = DetachedChild(camRoot, "CamTarget", targetPosition)->transform();
    return camRoot;
}

void AddPlaceholderScreens(Game* game, GameObject* gameRoot) {
    GameObject* screens = DetachedChild(gameRoot, "Screens");
    game->menuHome = DetachedChild(screens, "MenuHome")->AddComponent<AMenu>();
    game->menuGame = DetachedChild(screens, "MenuGame")->AddComponent<AMenu>();
    game->menuLose = DetachedChild(screens, "MenuLose")->AddComponent<AMenu>();
    game->menuWin = DetachedChild(screens, "MenuWin")->AddComponent<AMenu>();
}

}  // namespace kvtest
