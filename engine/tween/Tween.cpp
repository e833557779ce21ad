/*
 * Turns a tween request into a core object that reads its start value in Begin and writes an
 * interpolated one in Apply, then hands it to the tween manager with a duration and a target. The
 * manager owns the core, and Apply builds on what Begin stored, so Begin has to come first. A
 * handle holds a slot and an id and looks its data up in the manager at each call, which lets
 * calls on an ended tween fall through quietly. Cores keep plain pointers to what they drive and
 * rely on the tie to the target to stop them once it is destroyed.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/CallbackGuard.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/fx/Material.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Used for creating tweens. Null without a current engine, in which case Make gives back an
// inactive handle.
TweenManager* Manager() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? &engine->Module<TweenManager>() : nullptr;
}

// Used by handles and by the calls on all tweens. A null result is an ordinary case that callers
// read as "no tweens".
TweenManager* ExistingManager() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? engine->FindModule<TweenManager>() : nullptr;
}

// Progress in units of the whole change, past 1 when cycles add up: an eased 0.25 with 2 cycles
// gives 2.25, so a value going from 0 to 10 stands at 22.5.
float Factor(float u, float cycles, Ease ease) {
    return EaseEvaluate(ease, u) + cycles;
}

// Deliberately not clamped: f above 1 carries incremental loops and overshooting eases beyond b.
// At f = 1 the result is a + (b - a), which rounding can leave a hair off b.
template <class T>
T LerpBy(const T& a, const T& b, float f) {
    return a + (b - a) * f;
}

class PositionCore final : public TweenCore {
public:
    PositionCore(Transform* t, const glm::vec3& end, bool local) : _t(t), _end(end), _local(local) {}
    // The start is read in the same space that Apply writes, so the two branches on _local must
    // stay in step.
    void Begin() override { _start = _local ? _t->localPosition() : _t->position(); }
    void Apply(float u, float cycles, Ease ease) override {
        glm::vec3 v = LerpBy(_start, _end, Factor(u, cycles, ease));
        if (_local) {
            _t->SetLocalPosition(v);
        } else {
            _t->SetPosition(v);
        }
    }

private:
    Transform* _t;
    glm::vec3 _start{0.0f}, _end;
    bool _local;
};

class ScaleCore final : public TweenCore {
public:
    ScaleCore(Transform* t, const glm::vec3& end) : _t(t), _end(end) {}
    void Begin() override { _start = _t->localScale(); }
    void Apply(float u, float cycles, Ease ease) override {
        _t->SetLocalScale(LerpBy(_start, _end, Factor(u, cycles, ease)));
    }

private:
    Transform* _t;
    glm::vec3 _start{1.0f}, _end;
};

// Euler angles per axis, each the shortest way round.
class EulerCore final : public TweenCore {
public:
    EulerCore(Transform* t, const glm::vec3& endEuler, bool local) : _t(t), _end(endEuler), _local(local) {}
    void Begin() override {
        _start = _local ? _t->localEulerAngles() : _t->eulerAngles();
        // The change is fixed here, so later frames don't choose a direction again: from 350 to 10
        // it is +20, not -340. A full turn comes out as no change at all; RotateByCore is the one
        // for that.
        for (int i = 0; i < 3; ++i) _change[i] = Mathf::DeltaAngle(_start[i], _end[i]);
    }
    void Apply(float u, float cycles, Ease ease) override {
        // The angles are blended first and converted afterwards, so the motion follows the Euler
        // axes and is not a blend of two rotations.
        glm::quat q = Quaternion::Euler(_start + _change * Factor(u, cycles, ease));
        if (_local) {
            _t->SetLocalRotation(q);
        } else {
            _t->SetRotation(q);
        }
    }

private:
    Transform* _t;
    glm::vec3 _end, _start{0.0f}, _change{0.0f};
    bool _local;
};

// An angle about a fixed local axis, so half turns and whole turns keep their direction.
class RotateByCore final : public TweenCore {
public:
    RotateByCore(Transform* t, const glm::vec3& axis, float degrees)
        : _t(t), _axis(axis), _degrees(degrees) {}
    void Begin() override { _start = _t->localRotation(); }
    void Apply(float u, float cycles, Ease ease) override {
        // Multiplying on the right turns about the axis as the start rotation orients it. Each
        // frame is computed from _start, not from the current rotation, so rounding errors don't
        // pile up.
        _t->SetLocalRotation(_start * Quaternion::AngleAxis(_degrees * Factor(u, cycles, ease), _axis));
    }

private:
    Transform* _t;
    glm::vec3 _axis;
    float _degrees;
    glm::quat _start{1.0f, 0.0f, 0.0f, 0.0f};
};

// Moves through a list of points at a speed set by distance: _lengths[i] is the distance along the
// path from the start to _points[i], and both vectors have the same size.
class PathCore final : public TweenCore {
public:
    PathCore(Transform* t, std::vector<glm::vec3> waypoints) : _t(t) {
        _points.reserve(waypoints.size() + 1);
        // Place for the start position, which is known only in Begin; the waypoints follow from
        // index 1.
        _points.push_back(glm::vec3(0.0f));
        for (const glm::vec3& p : waypoints) _points.push_back(p);
        _lengths.resize(_points.size(), 0.0f);
    }
    void Begin() override {
        _points[0] = _t->position();
        // Running sums with _lengths[0] staying 0: segments of 3 and 4 give 0, 3, 7.
        for (size_t i = 1; i < _points.size(); ++i)
            _lengths[i] = _lengths[i - 1] + glm::length(_points[i] - _points[i - 1]);
    }
    void Apply(float u, float cycles, Ease ease) override {
        float total = _lengths.back();
        // With all points in one place there is no distance to divide up, so the target just goes
        // to the last one.
        if (_points.size() < 2 || total <= 0.0f) {
            _t->SetPosition(_points.back());
            return;
        }
        // Splits progress into completed paths and a distance on the current one: f = 2.25 on a
        // path of length 8 gives whole = 2 and d = 2. Flooring keeps the fraction positive even
        // when an ease dips below 0.
        float f = Factor(u, cycles, ease);
        float whole = std::floor(f);
        float d = (f - whole) * total;
        // Past the end (incremental loops) the path repeats from its end, shifted by its span.
        glm::vec3 shift = (_points.back() - _points.front()) * whole;
        // A whole f leaves a remainder of 0, which would be the start of the next repeat. It is
        // read as the end of the previous one instead: f = 1 gives no shift and the full length.
        if (f >= 1.0f && f == whole) {
            shift = (_points.back() - _points.front()) * (whole - 1.0f);
            d = total;
        }
        // Finds the first segment that ends at or after d. With lengths 0, 3, 7 and d = 5 that is
        // segment 2, and k = (5 - 3) / 4 = 0.5. The size check stops at the last segment should
        // rounding put d past the total.
        size_t seg = 1;
        while (seg + 1 < _points.size() && _lengths[seg] < d) ++seg;
        float segLength = _lengths[seg] - _lengths[seg - 1];
        // Two equal waypoints in a row make a segment of length 0; k = 1 avoids the division.
        float k = segLength > 0.0f ? (d - _lengths[seg - 1]) / segLength : 1.0f;
        _t->SetPosition(shift + LerpBy(_points[seg - 1], _points[seg], k));
    }

private:
    Transform* _t;
    std::vector<glm::vec3> _points;
    std::vector<float> _lengths;
};

// Offsets from the start: out to a point, across to another roughly opposite one, ..., back to 0.
class ShakeCore final : public TweenCore {
public:
    // Callers pass either a transform or a camera and null for the other; Begin and Apply look at
    // the camera first.
    ShakeCore(Transform* t, Camera* c, float duration, float strength, int vibrato, float randomness,
              bool fadeOut)
        : _t(t),
          _c(c),
          _strength(strength),
          _randomness(std::clamp(randomness, 0.0f, 180.0f)),
          _fadeOut(fadeOut) {
        // The product is cut to a whole number: 10 moves per second over 0.35 seconds make 3. At
        // least 2 are needed, one out and one back. There is one more point than moves, as both
        // ends count.
        _moves = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
        const size_t count = static_cast<size_t>(_moves) + 1;
        if (count > _inline.size()) _more.resize(count, glm::vec3(0.0f));
        _points = count > _inline.size() ? _more.data() : _inline.data();
    }
    // _points may point into this object's own _inline array, so a copied core would go on using
    // the storage of the one it was copied from.
    ShakeCore(const ShakeCore&) = delete;
    ShakeCore& operator=(const ShakeCore&) = delete;
    void Begin() override {
        _start = _c ? _c->shakeOffset() : _t->localPosition();
        glm::vec3 dir = Random::onUnitSphere();
        // Fills the points in between and leaves the first and last at zero, so the shake begins
        // and ends exactly at the start.
        for (int i = 1; i < _moves; ++i) {
            if (i > 1) {
                // An axis at right angles to dir makes the turn its full angle. The turn is
                // applied to -dir, so a randomness of 0 swings back and forth on one line.
                glm::vec3 axis = glm::cross(dir, Random::onUnitSphere());
                // Nearly parallel vectors give a cross product close to zero, useless as an axis.
                // The replacement is crossed with whichever of right and up is clearly not along
                // dir.
                if (glm::dot(axis, axis) < 1e-8f)
                    axis = glm::cross(dir, std::fabs(dir.x) < 0.9f ? Vector3::right : Vector3::up);
                dir = Quaternion::AngleAxis(Random::Range(-_randomness, _randomness), axis) * -dir;
            }
            // With 5 moves the points are scaled by 1, 0.8, 0.6 and 0.4, and the last point is
            // zero anyway.
            float scale = _fadeOut ? 1.0f - static_cast<float>(i - 1) / static_cast<float>(_moves) : 1.0f;
            _points[static_cast<size_t>(i)] = dir * (_strength * scale);
        }
    }
    void Apply(float u, float /*cycles*/, Ease ease) override {
        // With 5 moves, u = 0.5 gives x = 2.5: halfway through the move from point 2 to point 3.
        // At u = 1, x equals _moves, and the clamp below keeps to the last move with a fraction of
        // 1 instead of reading past the points. Cycles are ignored, so incremental loops don't
        // drift.
        float x = u * static_cast<float>(_moves);
        int seg = std::min(_moves - 1, static_cast<int>(std::floor(x)));
        float e = EaseEvaluate(ease, x - static_cast<float>(seg));
        glm::vec3 offset =
            LerpBy(_points[static_cast<size_t>(seg)], _points[static_cast<size_t>(seg) + 1], e);
        if (_c) {
            _c->SetShakeOffset(_start + offset);
        } else {
            _t->SetLocalPosition(_start + offset);
        }
    }

private:
    Transform* _t;
    Camera* _c;
    float _strength, _randomness;
    bool _fadeOut;
    int _moves;
    glm::vec3 _start{0.0f};
    // A camera or hit shake is short: its points fit here, and only a long one takes the heap.
    std::array<glm::vec3, 33> _inline {};
    // Stays empty up to 32 moves. It is sized once in the constructor, since resizing it later
    // could leave _points dangling.
    std::vector<glm::vec3> _more;
    glm::vec3* _points;
};

class MaterialColorCore final : public TweenCore {
public:
    MaterialColorCore(Material* m, const Color& end) : _m(m), _end(end) {}
    void Begin() override { _start = _m->color(); }
    void Apply(float u, float cycles, Ease ease) override {
        // Nothing limits the channels here, so an overshooting ease or an incremental loop passes
        // values beyond the end colour to the material.
        _m->SetColor(LerpBy(_start, _end, Factor(u, cycles, ease)));
    }

private:
    Material* _m;
    Color _start{1.0f}, _end;
};

class GraphicColorCore final : public TweenCore {
public:
    GraphicColorCore(Graphic* g, const Color& end) : _g(g), _end(end) {}
    void Begin() override { _start = _g->color; }
    void Apply(float u, float cycles, Ease ease) override {
        _g->color = LerpBy(_start, _end, Factor(u, cycles, ease));
    }

private:
    Graphic* _g;
    Color _start{1.0f}, _end;
};

class FillCore final : public TweenCore {
public:
    FillCore(Image* image, float end) : _image(image), _end(end) {}
    void Begin() override { _start = _image->fillAmount(); }
    void Apply(float u, float cycles, Ease ease) override {
        _image->SetFillAmount(LerpBy(_start, _end, Factor(u, cycles, ease)));
    }

private:
    Image* _image;
    float _start = 0.0f, _end;
};

// Drives a value known only through two callbacks. Both belong to the caller and run through
// GuardedCall.
template <class T>
class GetSetCore final : public TweenCore {
public:
    GetSetCore(std::function<T()> getter, std::function<void(T)> setter, T end)
        : _get(std::move(getter)), _set(std::move(setter)), _end(end) {}
    void Begin() override {
        // A getter that throws assigns nothing, so _start keeps its initial value.
        GuardedCall(nullptr, "a tween's getter", [this] { _start = _get(); });
    }
    void Apply(float u, float cycles, Ease ease) override {
        const T value = LerpBy(_start, _end, Factor(u, cycles, ease));
        GuardedCall(nullptr, "a tween's setter", [this, &value] { _set(value); });
    }

private:
    std::function<T()> _get;
    std::function<void(T)> _set;
    T _start{}, _end;
};

// The target here is the object the tween is tied to; what the core drives comes in args. That is
// why the shortcuts pass their target twice.
template <class Core, class... Args>
Tween Make(float duration, const Object* target, Args&&... args) {
    TweenManager* m = Manager();
    if (!m) return {};
    return m->Add(std::make_unique<Core>(std::forward<Args>(args)...), duration, target);
}

}  // namespace

// ---- Handle ------------------------------------------------------------------------------------

TweenData* Tween::Data() const {
    // Callers fetch this afresh on each call and use it at once; a pointer kept for later could
    // outlive the tween.
    TweenManager* m = ExistingManager();
    return m ? m->Find(_slot, _id) : nullptr;
}

bool Tween::IsActive() const {
    return Data() != nullptr;
}

bool Tween::IsPlaying() const {
    TweenData* d = Data();
    return d && d->delayDone && !d->paused;
}

Tween& Tween::SetEase(Ease ease) & {
    // Unset is replaced here, so this setter never stores it.
    if (TweenData* d = Data()) d->ease = ease == Ease::Unset ? kDefaultEase : ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) & {
    TweenData* d = Data();
    // Ignored once the tween has started, as the start value is then already taken. Clearing
    // delayDone makes IsPlaying false until the delay has been dealt with, even a delay of 0.
    if (d && !d->started) {
        d->delay = std::max(0.0f, seconds);
        d->delayDone = false;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) & {
    if (TweenData* d = Data()) {
        // Any negative count means forever and is stored as -1; 0 becomes a single cycle.
        d->loops = loops < 0 ? -1 : std::max(1, loops);
        d->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) & {
    if (TweenData* d = Data()) d->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) & {
    if (TweenData* d = Data()) {
        // The cast is there because the reference stores a non-const Object. hasTarget is kept
        // separately so that a tween whose target is gone can be told from one that never had a
        // target. Passing null unties the tween.
        d->target.Reset(const_cast<Object*>(target));
        d->hasTarget = target != nullptr;
    }
    return *this;
}

Tween& Tween::OnComplete(Callback callback) & {
    if (TweenData* d = Data()) d->onComplete = std::move(callback);
    return *this;
}

void Tween::Pause() {
    if (TweenData* d = Data()) d->paused = true;
}

void Tween::Play() {
    if (TweenData* d = Data()) d->paused = false;
}

void Tween::Kill(bool complete) {
    // The manager needs no null check: Data() has just found the tween through it.
    if (TweenData* d = Data()) ExistingManager()->Kill(*d, complete);
}

void Tween::Complete() {
    if (TweenData* d = Data()) ExistingManager()->Complete(*d);
}

float Tween::Elapsed() const {
    TweenData* d = Data();
    return d ? d->elapsed : 0.0f;
}

// ---- Shortcuts ---------------------------------------------------------------------------------

Tween Tweens::Move(Transform* target, const glm::vec3& end, float duration) {
    // A null target gives an inactive handle, on which chained setters do nothing, so callers can
    // chain without checking.
    if (!target) return {};
    return Make<PositionCore>(duration, target, target, end, false);
}

Tween Tweens::LocalMove(Transform* target, const glm::vec3& end, float duration) {
    if (!target) return {};
    return Make<PositionCore>(duration, target, target, end, true);
}

Tween Tweens::Rotate(Transform* target, const glm::vec3& endEuler, float duration) {
    if (!target) return {};
    return Make<EulerCore>(duration, target, target, endEuler, false);
}

Tween Tweens::LocalRotate(Transform* target, const glm::vec3& endEuler, float duration) {
    if (!target) return {};
    return Make<EulerCore>(duration, target, target, endEuler, true);
}

Tween Tweens::RotateBy(Transform* target, const glm::vec3& axis, float degrees, float duration) {
    if (!target) return {};
    return Make<RotateByCore>(duration, target, target, axis, degrees);
}

Tween Tweens::Scale(Transform* target, float end, float duration) {
    return Scale(target, glm::vec3(end), duration);
}

Tween Tweens::Scale(Transform* target, const glm::vec3& end, float duration) {
    if (!target) return {};
    return Make<ScaleCore>(duration, target, target, end);
}

Tween Tweens::Path(Transform* target, std::vector<glm::vec3> waypoints, float duration) {
    // Without waypoints there is nowhere to go, so no tween is made.
    if (!target || waypoints.empty()) return {};
    return Make<PathCore>(duration, target, target, std::move(waypoints));
}

Tween Tweens::ShakePosition(Transform* target, float duration, float strength, int vibrato, float randomness,
                            bool fadeOut) {
    if (!target) return {};
    // The duration goes in twice: to the manager for timing, and to the core for working out the
    // number of moves.
    return Make<ShakeCore>(duration, target, target, nullptr, duration, strength, vibrato, randomness,
                           fadeOut);
}

Tween Tweens::ShakePosition(Camera* target, float duration, float strength, int vibrato, float randomness,
                            bool fadeOut) {
    if (!target) return {};
    return Make<ShakeCore>(duration, target, nullptr, target, duration, strength, vibrato, randomness,
                           fadeOut);
}

Tween Tweens::MaterialColor(Material* target, const Color& end, float duration) {
    if (!target) return {};
    return Make<MaterialColorCore>(duration, target, target, end);
}

Tween Tweens::GraphicColor(Graphic* target, const Color& end, float duration) {
    if (!target) return {};
    return Make<GraphicColorCore>(duration, target, target, end);
}

Tween Tweens::Fill(Image* target, float end, float duration) {
    if (!target) return {};
    return Make<FillCore>(duration, target, target, end);
}

// type_identity_t keeps the callbacks out of type deduction: T comes from `end` alone, and lambdas
// can then convert to std::function.
template <class T>
Tween Tweens::To(std::type_identity_t<std::function<T()>> getter,
                 std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
    // An empty std::function throws when called, so it is turned down here and not at the first
    // update.
    if (!getter || !setter) return {};
    // Tied to no object, so nothing ends it along with what the callbacks capture until SetTarget
    // is called.
    return Make<GetSetCore<T>>(duration, nullptr, std::move(getter), std::move(setter), end);
}

// The template body is visible only in this source, so these instantiations are what other sources
// link against. A further type needs a line here and a matching extern line in the header.
template Tween Tweens::To<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween Tweens::To<glm::vec3>(std::function<glm::vec3()>, std::function<void(glm::vec3)>, glm::vec3,
                                     float);
template Tween Tweens::To<glm::vec4>(std::function<glm::vec4()>, std::function<void(glm::vec4)>, glm::vec4,
                                     float);

// ---- On all tweens -----------------------------------------------------------------------------

int Tweens::Kill(const Object* target, bool complete) {
    // Without a manager there can be no tweens, so the count is 0.
    TweenManager* m = ExistingManager();
    return m ? m->KillTarget(target, complete) : 0;
}

int Tweens::Complete(const Object* target) {
    TweenManager* m = ExistingManager();
    return m ? m->CompleteTarget(target) : 0;
}

int Tweens::KillAll(bool complete) {
    TweenManager* m = ExistingManager();
    return m ? m->KillAll(complete) : 0;
}

bool Tweens::IsTweening(const Object* target) {
    TweenManager* m = ExistingManager();
    return m && m->IsTweening(target);
}

int Tweens::ActiveCount() {
    TweenManager* m = ExistingManager();
    return m ? m->activeCount() : 0;
}

}  // namespace engine
