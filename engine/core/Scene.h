#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

/// An ordered list of root objects.
class Scene {
public:
    /// With room for a busy level's roots (sound objects and effects made at the root during play).
    explicit Scene(std::string name, int handle) : _name(std::move(name)), _handle(handle) {
        _roots.reserve(256);
    }

    const std::string& name() const { return _name; }
    int handle() const { return _handle; }
    bool isLoaded() const { return _loaded; }
    /// The root objects in scene order (creation order, then as re-parented).
    const std::vector<GameObject*>& GetRootGameObjects() const { return _roots; }
    int rootCount() const { return static_cast<int>(_roots.size()); }

private:
    friend class Engine;
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    void AddRoot(GameObject* go, int index = -1);
    void RemoveRoot(GameObject* go);

    std::string _name;
    int _handle;
    bool _loaded = true;
    std::vector<GameObject*> _roots;
};

/// Loads a scene file's content into `scene`; returns false (after logging why) on failure.
using SceneLoader = std::function<bool(Scene& scene, std::string_view name)>;

class SceneManager {
public:
    static Scene& GetActiveScene();
    static void SetActiveScene(Scene& scene);
    /// A new empty scene, loaded beside the others.
    static Scene& CreateScene(std::string name);
    /// Destroys every root of the scene at once and removes it.
    static void UnloadScene(Scene& scene);
    /// Replaces every loaded scene (but objects kept with DontDestroyOnLoad) by the scene `name`, loaded
    /// through the registered loader. Outside a frame it happens at once; inside one, at its end.
    static void LoadScene(std::string_view name);
    static void SetSceneLoader(SceneLoader loader);
    /// Keeps a root object (and its hierarchy) across scene loads.
    static void DontDestroyOnLoad(GameObject* go);
    static int sceneCount();
    static Scene& GetSceneAt(int index);
};

}  // namespace engine
