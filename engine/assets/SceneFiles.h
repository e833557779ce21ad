#pragma once

// Scene and template files: JSON object trees loaded into live objects.
//
//   Template  "<assetsDir>/Resources/<path>.json"   {"object": <object>}
//   Scene     "<assetsDir>/Scenes/<name>.json"      {"objects": [<object>, ...]}   (roots in order)
//
//   <object> = {
//     "name": "Hips",                     default "GameObject"; a template's root takes its file's name
//     "tag": "Player",                    default "Untagged"
//     "layer": 8 or "Obstacle",           number 0..31 or layer name; default 0
//     "active": true,                     default true
//     "position": [x, y, z],              local; default [0, 0, 0]
//     "rotation": [x, y, z],              local Euler angles in degrees; default [0, 0, 0]
//     "scale": [x, y, z],                 local; default [1, 1, 1]
//     "components": [{"type": "Rigidbody", "enabled": true, "fields": {...}}, ...],
//     "children": [<object>, ...]
//   }
//
// Fields use the forms of JsonFields.h. A reference {"ref": "A/B#Type"} names an object of the same
// file by its path of names (first match among siblings) and, after '#', a component by its registered
// class name (or a base's), "#Type:N" the N-th of them (0-based); without '#' it names the object itself, or the first component on it that
// the field can hold. In a template, paths start below the root ("" is the root itself); in a scene
// they start with a root's name. {"asset": "Abilities/Dash"} names a resource (see Resources.h).
//
// A file is loaded whole or not at all: any problem (bad JSON, unknown type, unknown field, wrong kind,
// missing reference) logs one error naming the file, the object path and the field, and leaves no
// object behind. Objects wake only once the whole file is built, scene roots as one batch.

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/assets/JsonFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace engine {

class SceneFiles {
public:
    /// Builds the template in `doc` as a detached hierarchy named `rootName`; nullptr after logging an
    /// error that starts with `fileLabel` (a path relative to the assets folder).
    static GameObject* TemplateFromJson(const Json& doc, std::string_view fileLabel,
                                        std::string_view rootName);
    /// Builds the scene in `doc` and moves its roots into `scene`, waking them; false after logging.
    static bool SceneFromJson(Scene& scene, const Json& doc, std::string_view fileLabel);

    /// The scene loader of every engine: "<assetsDir>/Scenes/<name>.json" into `scene`.
    static bool LoadScene(Scene& scene, std::string_view name);
    static std::filesystem::path ScenePath(std::string_view name);
};

}  // namespace engine
