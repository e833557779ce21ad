#pragma once

// Tweens: values driven over time by the tween manager, once per frame after LateUpdate.
//     engine::Tween t = engine::Tweens::Move(transform, target, 0.5f)
//                           .SetEase(engine::Ease::OutQuad).SetDelay(0.1f).OnComplete([] { ... });
//     t.Kill();                       // safe at any time, also after the tween ended
//     engine::Tweens::Kill(transform); // every tween of that target
// A `Tween` is a small handle: copy it into a field freely; once its tween has ended or was killed
// it reads as inactive and every call on it does nothing.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Callback.h"
#include "engine/math/Color.h"
#include "engine/math/Ease.h"

namespace engine {

class Object;
class Transform;
class Camera;
class Material;
class Graphic;
class Image;
class TweenManager;
struct TweenData;

enum class LoopType {
    /// Each cycle starts again from the start value.
    Restart,
    /// Cycles go forward and back; the way back runs the ease backwards in time.
    Yoyo,
    /// Each cycle continues from where the previous one ended, adding the change again.
    Incremental,
};

/// Handle to a tween. Default-constructed or ended handles are inactive; setters on them do nothing.
/// Setters chain; on a temporary they return a copy of the handle, so keep the result by value
/// (`Tween t = Tweens::Move(...).SetEase(...)`).
class Tween {
public:
    Tween() = default;

    /// True from creation until the tween completes or is killed.
    bool IsActive() const;
    /// Active, past its delay and not paused.
    bool IsPlaying() const;
    explicit operator bool() const { return IsActive(); }

    /// Ease of every cycle (default OutQuad).
    Tween& SetEase(Ease ease) &;
    Tween SetEase(Ease ease) && { return Copy(SetEase(ease)); }
    /// Seconds to wait before the first cycle; start values are read when the delay is over. Only
    /// before the tween has started.
    Tween& SetDelay(float seconds) &;
    Tween SetDelay(float seconds) && { return Copy(SetDelay(seconds)); }
    /// Number of cycles (1 by default; -1 loops forever) and how they follow each other.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart) &;
    Tween SetLoops(int loops, LoopType type = LoopType::Restart) && { return Copy(SetLoops(loops, type)); }
    /// Runs on unscaled time (not frozen by time scale 0) when true.
    Tween& SetUnscaled(bool unscaled = true) &;
    Tween SetUnscaled(bool unscaled = true) && { return Copy(SetUnscaled(unscaled)); }
    /// Ties the tween to an object: `Tweens::Kill(target)` reaches it and it is killed silently once
    /// the target is destroyed. The shortcut tweens are tied to the object they drive already.
    Tween& SetTarget(const Object* target) &;
    Tween SetTarget(const Object* target) && { return Copy(SetTarget(target)); }
    /// Runs once when the last cycle ends (or on `Complete`), never when the tween is killed without
    /// completion or its target is destroyed. Replaces a callback set before.
    Tween& OnComplete(Callback callback) &;
    Tween OnComplete(Callback callback) && { return Copy(OnComplete(std::move(callback))); }

    /// Holds the tween where it is / lets it go on.
    void Pause();
    void Play();
    /// Ends the tween. With `complete` it first jumps to the end value and runs `OnComplete`; without,
    /// the value stays where it is and `OnComplete` does not run.
    void Kill(bool complete = false);
    /// Jumps to the end of the last cycle, runs `OnComplete` and ends the tween. No effect on a tween
    /// that loops forever.
    void Complete();

    /// Seconds played in the current run (after the delay, all cycles together).
    float Elapsed() const;

    friend bool operator==(const Tween& a, const Tween& b) { return a._id == b._id; }

private:
    friend class TweenManager;
    Tween(uint32_t slot, uint64_t id) : _slot(slot), _id(id) {}
    static Tween Copy(const Tween& t) { return t; }
    TweenData* Data() const;

    uint32_t _slot = 0;
    uint64_t _id = 0;
};

/// The shortcut constructors of tweens and the calls on all tweens of a target. All durations in
/// seconds; every tween starts on the next tween update (the current frame when created before it).
class Tweens {
public:
    /// World position to `end`.
    static Tween Move(Transform* target, const glm::vec3& end, float duration);
    /// Local position to `end`.
    static Tween LocalMove(Transform* target, const glm::vec3& end, float duration);
    /// World rotation to the Euler angles `endEuler` (degrees), each axis the shortest way.
    static Tween Rotate(Transform* target, const glm::vec3& endEuler, float duration);
    /// Local rotation to the Euler angles `endEuler` (degrees), each axis the shortest way.
    static Tween LocalRotate(Transform* target, const glm::vec3& endEuler, float duration);
    /// Turns the local rotation by `degrees` about the transform's own `axis`, relative to where it
    /// was at the start. Turns of any size (180 and more) go the given way; not a blend of rotations.
    static Tween RotateBy(Transform* target, const glm::vec3& axis, float degrees, float duration);
    /// Local scale to `end` on all axes, or to a vector.
    static Tween Scale(Transform* target, float end, float duration);
    static Tween Scale(Transform* target, const glm::vec3& end, float duration);
    /// World position along straight segments from the start through `waypoints`, at constant speed
    /// along the arc (the ease applies to the distance travelled).
    static Tween Path(Transform* target, std::vector<glm::vec3> waypoints, float duration);
    /// Shakes the local position about its start and returns to it: `vibrato` moves per second of
    /// `strength` units, each turning away from the last by up to `randomness` degrees (0..180), with
    /// the strength falling to 0 at the end when `fadeOut`. The ease applies within each move.
    static Tween ShakePosition(Transform* target, float duration, float strength = 1.0f, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    /// The same shake on a camera, applied on top of the pose the camera brain gives it.
    static Tween ShakePosition(Camera* target, float duration, float strength = 1.0f, int vibrato = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    /// The main colour of a material.
    static Tween MaterialColor(Material* target, const Color& end, float duration);
    /// The colour of a UI graphic (image, text).
    static Tween GraphicColor(Graphic* target, const Color& end, float duration);
    /// The fill amount of an image (kept within 0..1 by the image).
    static Tween Fill(Image* target, float end, float duration);
    /// A value reached through a getter and a setter (float, glm::vec3 or Color). Tie it to an object
    /// with `SetTarget` so that it ends with it.
    template <class T>
    static Tween To(std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T end, float duration);

    /// Kills every tween of `target` (see `Tween::Kill`); returns how many.
    static int Kill(const Object* target, bool complete = false);
    /// Completes every tween of `target` (see `Tween::Complete`); returns how many.
    static int Complete(const Object* target);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object* target);
    /// Active tweens, all targets.
    static int ActiveCount();
};

extern template Tween Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
extern template Tween Tweens::To<glm::vec3>(std::function<glm::vec3()>, std::function<void(glm::vec3)>,
                                            glm::vec3, float);
extern template Tween Tweens::To<glm::vec4>(std::function<glm::vec4()>, std::function<void(glm::vec4)>,
                                            glm::vec4, float);

}  // namespace engine
