/*
 * Keeps each scene's ordered list of roots and forwards the static scene calls to the current
 * Engine, which holds the scenes. DontDestroyOnLoad does its own work, moving a whole hierarchy
 * from one root list to another.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

void Scene::AddRoot(GameObject* go, int index) {
    // A negative index, or one at or past the end, appends.
    if (index < 0 || index >= static_cast<int>(_roots.size())) {
        _roots.push_back(go);
    } else {
        _roots.insert(_roots.begin() + index, go);
    }
}

void Scene::RemoveRoot(GameObject* go) {
    auto it = std::find(_roots.begin(), _roots.end(), go);
    if (it != _roots.end()) _roots.erase(it);
}

Scene& SceneManager::GetActiveScene() { return Engine::Current().activeScene(); }
void SceneManager::SetActiveScene(Scene& scene) { Engine::Current().SetActiveScene(scene); }
Scene& SceneManager::CreateScene(std::string name) { return Engine::Current().CreateScene(std::move(name)); }
void SceneManager::UnloadScene(Scene& scene) { Engine::Current().UnloadScene(scene); }
void SceneManager::LoadScene(std::string_view name) { Engine::Current().LoadScene(std::string(name)); }
void SceneManager::SetSceneLoader(SceneLoader loader) { Engine::Current().SetSceneLoader(std::move(loader)); }

void SceneManager::DontDestroyOnLoad(GameObject* go) {
    if (!IsAlive(go) || !go->scene()) return;
    // A child cannot be kept alone: its topmost ancestor moves, with everything under it.
    GameObject* root = go->transform()->root()->gameObject();
    Scene& target = Engine::Current().dontDestroyOnLoadScene();
    if (root->scene() == &target) return;
    // Must come before SetSceneRecursive, after which root->scene() would name the target and the
    // old list would keep the root.
    root->scene()->RemoveRoot(root);
    root->SetSceneRecursive(&target);
    target.AddRoot(root);
}

int SceneManager::sceneCount() { return static_cast<int>(Engine::Current().scenes().size()); }
Scene& SceneManager::GetSceneAt(int index) { return *Engine::Current().scenes().at(static_cast<size_t>(index)); }

}  // namespace engine
