#pragma once

// Assets that ship with the game, loaded by resource path from "<assetsDir>/Resources/": a path names a
// file relative to that folder, without its extension ("Sounds/Effects/Jump" for
// Resources/Sounds/Effects/Jump.wav). Every asset is loaded once per engine run and shared; the
// resource cache owns it (templates are detached game objects owned by the engine).
//
// What a file becomes:
//   .json  a template ({"object": ...}, see SceneFiles.h), a data asset ({"type": ..., "fields": ...}),
//          or else a TextAsset
//   .txt .csv .xml .bytes ...  a TextAsset; any text file can also be loaded as a TextAsset
//   other extensions: the importer registered for them (audio clips, sprites, ...)

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"

namespace engine {

/// Turns the files of one or more extensions into assets.
struct AssetImporter {
    /// Lower-case, with the dot: ".wav".
    std::vector<std::string> extensions;
    /// Reads `file`; returns nullptr with `error` set when it can't. The loader names the asset after
    /// the file.
    std::function<std::unique_ptr<Object>(const std::filesystem::path& file, std::string& error)> import;
};

class Resources {
public:
    /// The asset of type T at `path`, or nullptr when there is none (nothing is logged for a missing
    /// asset; a file that can't be read logs one error). For a component type, the component of that
    /// type on the root of the template at `path`. `Load<GameObject>` returns the template root itself
    /// (detached: copy it with Instantiate).
    template <class T>
    static T* Load(std::string_view path) {
        static_assert(std::is_base_of_v<Object, T>);
        return static_cast<T*>(Find(path, RequestFor<T>()));
    }

    /// Every asset of type T under the folder `folder` and its subfolders, each named after its file,
    /// ordered by file path (byte order). Empty when the folder has none.
    template <class T>
    static std::vector<T*> LoadAll(std::string_view folder) {
        static_assert(std::is_base_of_v<Object, T>);
        std::vector<T*> out;
        for (Object* o : FindAll(folder, RequestFor<T>())) out.push_back(static_cast<T*>(o));
        return out;
    }

    /// The asset at `path` that a reference field can hold (a data asset, a template, or a component on
    /// a template's root), or nullptr.
    static Object* LoadFor(std::string_view path, const RefField& field);

    /// Reads and parses the JSON assets at the resource `paths` on worker threads, so that the loads that
    /// follow (a scene being built) find them ready; they load exactly as they would have. Calls nest; the
    /// outermost `EndPrefetch` waits for the workers and drops what was not loaded.
    static void BeginPrefetch(const std::vector<std::string>& paths);
    static void EndPrefetch();

    /// The resource path an asset was loaded from, or empty.
    static std::string PathOf(const Object* asset);

    /// Assets stay loaded for the whole run (they are shared through weak references): nothing to do.
    static void UnloadUnusedAssets() {}

    /// "<assetsDir>/Resources" of the current engine.
    static std::filesystem::path Root();

    /// Adds an importer (process-wide; call it from a static initialiser). Later registrations of an
    /// extension replace earlier ones.
    static void RegisterImporter(AssetImporter importer);

    /// How a typed load looks at the files: as text only, and which object of a loaded asset it returns.
    struct Request {
        bool asText = false;
        std::function<Object*(Object* asset)> pick;
    };
    /// Untyped forms of `Load` and `LoadAll`.
    static Object* Find(std::string_view path, const Request& request);
    static std::vector<Object*> FindAll(std::string_view folder, const Request& request);

    /// The request of `Load<T>`: text files only for TextAsset; a component type picks the template
    /// root's component.
    template <class T>
    static Request RequestFor() {
        Request r;
        r.asText = std::is_same_v<T, TextAsset>;
        r.pick = [](Object* asset) -> Object* {
            if constexpr (std::is_base_of_v<Component, T>) {
                auto* go = dynamic_cast<GameObject*>(asset);
                return go ? go->template GetComponent<T>() : nullptr;
            } else {
                return dynamic_cast<T*>(asset);
            }
        };
        return r;
    }
};

}  // namespace engine
