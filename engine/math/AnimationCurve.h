#pragma once

#include <vector>

namespace engine {

struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// A curve of keyframes evaluated with cubic Hermite segments; clamped to the first and last key
/// outside their range. An empty curve evaluates to 0.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {}

    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float v);

    float Evaluate(float time) const;
    const std::vector<Keyframe>& keys() const { return _keys; }
    std::vector<Keyframe>& keys() { return _keys; }
    int length() const { return static_cast<int>(_keys.size()); }
    void AddKey(float time, float value);

private:
    std::vector<Keyframe> _keys;
};

}  // namespace engine
