#pragma once

// Content files shared by the asset tests.

namespace attest {

// A guard template: references to its own objects and components, and to other assets.
inline constexpr const char* kGuardTemplate = R"({"object": {
  "tag": "Killer", "layer": 3, "position": [1, 0, 0],
  "components": [{"type": "AtMover", "fields": {
    "speed": 2.5, "title": "guard", "mode": 1,
    "targetObject": {"ref": "Hips"},
    "targetTransform": {"ref": "Hips/Hand#Transform"},
    "body": {"ref": "Hips"},
    "bodies": [{"ref": "Hips#AtBody"}, {"ref": "Hips/Hand"}, null],
    "config": {"asset": "Configs/Fast"},
    "prefab": {"asset": "Fx/Spark"}
  }}],
  "children": [
    {"name": "Hips", "position": [0, 1, 0], "components": [{"type": "AtBody", "fields": {"mass": 70}}],
     "children": [{"name": "Hand", "active": false, "components": [{"type": "AtBody", "enabled": false}]}]}
  ]
}})";

inline constexpr const char* kFastConfig =
    R"({"type": "AtConfig", "fields": {"speed": 9, "label": "fast", "next": {"asset": "Configs/Slow"}}})";
inline constexpr const char* kSlowConfig = R"({"type": "AtConfig", "fields": {"speed": 1}})";
inline constexpr const char* kSparkTemplate = R"({"object": {"components": [{"type": "AtEarly"}]}})";

}  // namespace attest
