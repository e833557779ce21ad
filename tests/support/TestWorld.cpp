/*
 * Assembles a game scene in steps: the With calls create detached roots and wire their fields,
 * `Wake` attaches the waiting roots together, and the spawn calls fill the player's character
 * slot. The piece pointers serve tests as access and tell a later With call that its piece already
 * exists. The root pointers hold just what still waits for `Wake`. Map templates stay detached and
 * are listed for ResourcesManager. The free functions build those templates or create physics
 * objects that are live at once.
 */
#include "support/TestWorld.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Resources.h"
#include "engine/camera/Camera.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/camera/Cam.h"
#include "game/character/Character.h"
#include "game/enemies/Samurai.h"
#include "game/flow/FinishLine.h"
#include "game/input/PanController.h"
#include "game/maps/Map.h"
#include "game/maps/ResourcesManager.h"
#include "game/player/Player.h"
#include "game/progress/DataManager.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponManager.h"
#include "services/KVBootstrapper.h"
#include "services/KVManager.h"
#include "services/data/KVDataManager.h"

using namespace engine;

namespace kvtest {

// ---- The world -----------------------------------------------------------------------------------------

TestWorld& TestWorld::WithHub() {
    // An existing hub is kept with its state, so the call can be repeated within one engine.
    if (!KVManager::instance) KVBootstrapper::ExecuteKVManager();
    return *this;
}

TestWorld& TestWorld::WithScreens() {
    // `game` stays set after `Wake`, so a later call neither builds a second Game nor changes the
    // woken one.
    if (game) return *this;
    _gameRoot = GameObject::CreateDetached("Game");
    game = _gameRoot->AddComponent<Game>();
    GameObject* screens = DetachedChild(_gameRoot, "Screens");
    // The screen class is deduced from the field passed in: `menuHome` is a
    // `Recording<MenuHome>*`, so a `Recording<MenuHome>` is added. Each screen keeps a pointer to
    // this world's `log`, so the world must stay in place for as long as its screens can write.
    auto screen = [&]<class Screen>(const char* name, Recording<Screen>*& menu) {
        menu = DetachedChild(screens, name)->AddComponent<Recording<Screen>>();
        menu->log = &log;
    };
    screen("MenuHome", menuHome);
    screen("MenuGame", menuGame);
    screen("MenuLose", menuLose);
    screen("MenuWin", menuWin);
    game->menuHome = menuHome;
    game->menuGame = menuGame;
    game->menuLose = menuLose;
    game->menuWin = menuWin;
    return *this;
}

TestWorld& TestWorld::WithPlayer() {
    if (player) return *this;
    // The player hangs from `_gameRoot`, which `Wake` clears. Add it before the wake that attaches
    // Game; the same holds for the "CharacterSpawn" point of the kit.
    WithScreens();
    player = DetachedChild(_gameRoot, "Player")->AddComponent<Player>();
    return *this;
}

TestWorld& TestWorld::WithPlayerKit() {
    if (pan) return *this;
    WithPlayer();
    GameObject* playerObject = player->gameObject();
    pan = playerObject->AddComponent<PanController>();
    smoke = DetachedChild(playerObject, "Smoke")->AddComponent<ParticleSystem>();
    // Turned off while the object is still detached, so waking the scene does not start the smoke
    // by itself.
    smoke->playOnAwake = false;
    player->fxSmoke = smoke;
    player->CurrentCharacterPrefab = Resources::Load<Character>("Characters/Ninja");
    spawnPoint = DetachedChild(_gameRoot, "CharacterSpawn")->transform();
    return *this;
}

TestWorld& TestWorld::WithData() {
    if (data) return *this;
    _dataRoot = GameObject::CreateDetached("DataManager");
    data = _dataRoot->AddComponent<DataManager>();
    return *this;
}

// The first map creates the ResourcesManager and later ones only append, even after a wake.
// `templates` and `mapOrder` grow together, so an index names the same map in both as long as maps
// are added here. The template must carry a `Map` on its root.
TestWorld& TestWorld::WithMap(GameObject* mapTemplate) {
    if (!resources) {
        _resourcesRoot = GameObject::CreateDetached("ResourcesManager");
        resources = _resourcesRoot->AddComponent<ResourcesManager>();
    }
    templates.emplace_back(mapTemplate);
    resources->mapOrder.emplace_back(mapTemplate->GetComponent<Map>());
    return *this;
}

TestWorld& TestWorld::WithCourseMaps(int count) {
    for (int i = 0; i < count; ++i) {
        GameObject* tpl = CourseMapTemplate("Map" + std::to_string(i));
        // A copy of the template keeps this list, and `CurrentTemplate` reads its first entry
        // back. With a count of 3, Map0, Map1 and Map2 carry {0}, {1} and {2}. Numbering restarts
        // at 0 in each call, so two calls on one world give maps that share a number.
        tpl->GetComponent<Map>()->coinPosIndex = {i};  // tells the copies apart
        WithMap(tpl);
    }
    return *this;
}

TestWorld& TestWorld::WithCam(const glm::vec3& targetPosition) {
    if (cam) return *this;
    // The root waits in `_camRoot` for the next `Wake`, and the camera fields are all filled by
    // then.
    _camRoot = GameObject::CreateDetached("Cam");
    cam = _camRoot->AddComponent<Cam>();
    GameObject* cameraObject = DetachedChild(_camRoot, "Main Camera");
    cam->kvCamera = cameraObject->AddComponent<Camera>();
    cameraObject->AddComponent<CameraBrain>();
    cam->vcam = DetachedChild(_camRoot, "VCam")->AddComponent<VirtualCamera>();
    cam->deadCam = DetachedChild(_camRoot, "DeadCam")->AddComponent<VirtualCamera>();
    cam->camTarget = DetachedChild(_camRoot, "CamTarget", targetPosition)->transform();
    return *this;
}

TestWorld& TestWorld::WithWeapons() {
    if (weapons) return *this;
    _weaponsRoot = GameObject::CreateDetached("WeaponManager");
    weapons = _weaponsRoot->AddComponent<WeaponManager>();
    for (Weapon* w : Resources::LoadAll<Weapon>("Weapons")) weapons->weapons.emplace_back(w);
    return *this;
}

void TestWorld::Wake() {
    std::vector<GameObject*> roots;
    // Walks the addresses of the root fields, so each can be cleared once collected and no root is
    // attached twice. This list fixes the batch order whatever the order of the With calls:
    // `WithCam().WithScreens()` still wakes Game before Cam. With nothing waiting, the call does
    // nothing.
    for (GameObject** root : {&_gameRoot, &_dataRoot, &_resourcesRoot, &_camRoot, &_weaponsRoot}) {
        if (*root) roots.push_back(*root);
        *root = nullptr;
    }
    if (!roots.empty()) GameObject::AttachToScene(SceneManager::GetActiveScene(), roots);
}

Character* TestWorld::SpawnCharacter(std::string_view templatePath, const glm::vec3& position, bool freeze) {
    Character* original = Resources::Load<Character>(templatePath);
    // A path without a character gives nullptr and leaves the player's current character in its
    // slot. On success the slot is overwritten but the earlier character is not destroyed; use
    // `DestroyLiveCharacter` first when just one may live. The player must have been built.
    if (!original) return nullptr;
    Character* character = Instantiate(original, position, Quaternion::identity, player->transform());
    player->character = character;
    character->Freeze = freeze;
    if (freeze) {
        character->SetInvincible(2.0f, false);
        character->playerState = PlayerState::Idle;
    }
    return character;
}

Character* TestWorld::SpawnSelected() {
    // Needs `WithPlayerKit`, which supplies both the selected template and the spawn point.
    player->ReSpawnCharacter(player->CurrentCharacterPrefab.get(), spawnPoint, false);
    return player->character.get();
}

Character* TestWorld::SpawnStandInCharacter(const glm::vec3& position) {
    // The qualifier is required: inside the class the plain name finds this member, which hides
    // the free function.
    return kvtest::SpawnStandInCharacter(player, position);
}

int TestWorld::CurrentTemplate() const {
    // A missing map and a map without a number both give -1, which no course map carries since
    // their numbers start at 0.
    if (!game->map || game->map->coinPosIndex.empty()) return -1;
    return game->map->coinPosIndex.front();
}

void DestroyLiveCharacter(Player* player) {
    Character* live = player->character.get();
    if (!live) return;
    // The camera target leaves it first, as it does when the character dies.
    Cam* cam = KVBehaviour::CAM.get();
    // The target may sit anywhere below the character, and left there it would go down with it
    // while `Cam` still refers to it. Passing true keeps its place in the world, so the camera's
    // aim does not jump. Worlds without a camera skip this.
    if (cam && cam->camTarget && cam->camTarget->IsChildOf(live->transform()))
        cam->camTarget->SetParent(nullptr, true);
    Object::DestroyImmediate(live->gameObject());
}

Character* SpawnStandInCharacter(Player* player, const glm::vec3& position) {
    // The old character goes first, so the player never has two at once.
    DestroyLiveCharacter(player);
    GameObject* go = GameObject::Create("Character");
    go->transform()->SetParent(player->transform(), false);
    go->transform()->SetPosition(position);
    auto* character = go->AddComponent<Character>();
    // Only its position and run speed are used: it has no body or animator to run with.
    character->SetEnabled(false);
    player->character = character;
    return character;
}

// ---- Templates -----------------------------------------------------------------------------------------

GameObject* DetachedChild(GameObject* parent, const std::string& name, const glm::vec3& localPosition) {
    GameObject* go = GameObject::CreateDetached(name);
    go->transform()->SetParent(parent->transform(), false);
    go->transform()->SetLocalPosition(localPosition);
    return go;
}

GameObject* EmptyMapTemplate(const std::string& name) {
    GameObject* root = GameObject::CreateDetached(name);
    Map* map = root->AddComponent<Map>();
    // The container exists but has no children, so a reader finds zero checkpoints rather than a
    // null container.
    map->_checkpointContainer = DetachedChild(root, "Checkpoints")->transform();
    map->samuraiParent = DetachedChild(root, "Samurais")->transform();
    return root;
}

GameObject* FlatMapTemplate(const std::string& name) {
    GameObject* root = GameObject::CreateDetached(name);
    Map* map = root->AddComponent<Map>();
    GameObject* checkpoints = DetachedChild(root, "Checkpoints");
    map->_checkpointContainer = checkpoints->transform();
    DetachedChild(checkpoints, "Checkpoint0", glm::vec3(0.0f));
    DetachedChild(checkpoints, "Checkpoint1", glm::vec3(3.0f, 4.0f, 60.0f));
    map->samuraiParent = DetachedChild(root, "Samurais")->transform();
    // The box is centred on its object: 2 high around y -1 puts the top at 0, and 400 long around
    // z 150 spans -50 to 350. Changing the height means moving the centre by half as much to keep
    // the top at 0.
    GameObject* ground = DetachedChild(root, "Ground", glm::vec3(0.0f, -1.0f, 150.0f));
    ground->AddComponent<BoxCollider>()->SetSize(glm::vec3(40.0f, 2.0f, 400.0f));
    return root;
}

GameObject* CourseMapTemplate(const std::string& name, const std::vector<float>& checkpointZ) {
    GameObject* root = GameObject::CreateDetached(name);
    Map* map = root->AddComponent<Map>();
    GameObject* checkpoints = DetachedChild(root, "Checkpoints");
    // Names follow the list order, not the distance: {0, 50} gives Checkpoint0 at z 0 and
    // Checkpoint1 at z 50. An empty list leaves an empty container. No ground is built, and the
    // finish line stays at z 100 whatever the list says.
    for (size_t i = 0; i < checkpointZ.size(); ++i)
        DetachedChild(checkpoints, "Checkpoint" + std::to_string(i), glm::vec3(0.0f, 0.0f, checkpointZ[i]));
    GameObject* samurais = DetachedChild(root, "Samurais");
    GameObject* block = DetachedChild(DetachedChild(root, "Hard"), "Block");
    GameObject* helper = DetachedChild(DetachedChild(root, "Easy"), "Helper");
    DetachedChild(root, "FinishLine", glm::vec3(0.0f, 0.0f, 100.0f))->AddComponent<FinishLine>();
    map->_checkpointContainer = checkpoints->transform();
    map->samuraiParent = samurais->transform();
    // Each list mixes one real object with one null entry, at opposite positions, so code that
    // walks them meets a null both after and before a real object.
    map->_objectsToHide = {Ref<GameObject>(block), Ref<GameObject>()};
    map->_objectsToShow = {Ref<GameObject>(), Ref<GameObject>(helper)};
    return root;
}

Samurai* AddSamurai(Transform* parent, const std::string& name) {
    return DetachedChild(parent->gameObject(), name)->AddComponent<Samurai>();
}

int HubGameStarts() {
    // Reads the hub without a check, so `WithHub` or another start of the hub must come first.
    return KVManager::instance->dataManager()->GetPlayerGameCount();
}

// ---- Physics -------------------------------------------------------------------------------------------

namespace {
GameObject* WithBody(GameObject* go, BodyKind body) {
    // Without a body the object keeps just its collider and stays static. The other two kinds both
    // get a Rigidbody and differ only in the kinematic flag.
    if (body == BodyKind::None) return go;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->SetIsKinematic(body == BodyKind::Kinematic);
    return go;
}
}  // namespace

GameObject* MakeBox(const std::string& name, const glm::vec3& position, const glm::vec3& size, BodyKind body,
                    bool trigger) {
    GameObject* go = GameObject::Create(name);
    // The object is live from its creation, so it is placed before the collider and body are added
    // and they start out where they belong.
    go->transform()->SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return WithBody(go, body);
}

GameObject* MakeSphere(const std::string& name, const glm::vec3& position, float radius, BodyKind body,
                       bool trigger) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* sphere = go->AddComponent<SphereCollider>();
    sphere->SetRadius(radius);
    sphere->SetIsTrigger(trigger);
    return WithBody(go, body);
}

GameObject* MakeCapsule(const std::string& name, const glm::vec3& position, float radius, float height,
                        BodyKind body, bool trigger) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* capsule = go->AddComponent<CapsuleCollider>();
    capsule->SetRadius(radius);
    capsule->SetHeight(height);
    capsule->SetIsTrigger(trigger);
    return WithBody(go, body);
}

void ContactRecorder::Write(const char* hook, const GameObject* other) {
    // Counting works without a log. With one, an object "Ball" entering the trigger "Gate" writes
    // "Ball.TriggerEnter(Gate)"; a null partner is written as "?".
    if (log) log->push_back(gameObject()->name() + "." + hook + "(" + (other ? other->name() : "?") + ")");
}

void ContactRecorder::OnTriggerEnter(Collider* other) {
    ++triggerEnter;
    // Entries are plain pointers that stay listed after the exit, so use one only while its
    // collider still exists.
    triggerOthers.push_back(other);
    Write("TriggerEnter", other->gameObject());
}
void ContactRecorder::OnTriggerStay(Collider* other) {
    ++triggerStay;
    Write("TriggerStay", other->gameObject());
}
void ContactRecorder::OnTriggerExit(Collider* other) {
    ++triggerExit;
    Write("TriggerExit", other->gameObject());
}
void ContactRecorder::OnCollisionEnter(const Collision& c) {
    ++collisionEnter;
    // The three collision hooks share this field, so after an exit it holds the exit's data, not
    // that of the first contact.
    lastCollision = c;
    Write("CollisionEnter", c.gameObject);
}
void ContactRecorder::OnCollisionStay(const Collision& c) {
    ++collisionStay;
    lastCollision = c;
    Write("CollisionStay", c.gameObject);
}
void ContactRecorder::OnCollisionExit(const Collision& c) {
    ++collisionExit;
    lastCollision = c;
    Write("CollisionExit", c.gameObject);
}

GameObject* MakeTaggedBox(const std::string& name, const glm::vec3& center, const glm::vec3& size,
                          const std::string& tag) {
    GameObject* go = GameObject::Create(name);
    // Tag and position are set before the collider is added, so the box never takes part in
    // physics untagged or at the origin.
    go->SetTag(tag);
    go->transform()->SetPosition(center);
    go->AddComponent<BoxCollider>()->SetSize(size);
    return go;
}

}  // namespace kvtest
