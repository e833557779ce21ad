/*
 * Supplies stateless scalar, vector and quaternion helpers on top of GLM types. The scalar group
 * comes first because the vector group clamps and converts with it, and the quaternion group uses
 * both. Short functions are inline, while longer ones are only declared. Interpolators clamp t to
 * [0, 1] unless their name says Unclamped, and degenerate input such as a zero direction is mostly
 * answered with a plain fallback value.
 */
#pragma once

// GLM with the conventions of the game: left-handed, Y up, +Z forward, +X right; angles in degrees at
// the API; Euler angles applied Z, then X, then Y.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace Mathf {
inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 180.0f / PI;
// The smallest positive float, a subnormal, so it is far too small to serve as a general
// tolerance.
inline constexpr float Epsilon = 1.401298e-45f;
inline constexpr float Infinity = INFINITY;

// NaN passes through unchanged because both comparisons fail.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
/// 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Lands exactly on the target instead of stepping over it. A negative maxDelta moves away from the
// target.
inline float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}
/// 1 for zero and positive values, -1 for negative ones.
inline float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
inline float Abs(float v) { return std::fabs(v); }
inline float Min(float a, float b) { return a < b ? a : b; }
inline float Max(float a, float b) { return a > b ? a : b; }
// The tolerance grows with the values: near 1000 it is about 0.001. The tiny fixed term lets 0
// match 0, since the comparison is strict.
inline bool Approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// floor rather than truncation makes negatives wrap upwards: Repeat(-30, 360) is 330. The clamp
// absorbs rounding, and length must not be zero.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
// Folds a saw of twice the length into a triangle: with length 3, t = 4 gives 3 - |4 - 3| = 2.
inline float PingPong(float t, float length) {
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
/// Shortest difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw difference of -340 wraps to 20; from 10 to 350 it wraps to 340 and
    // then becomes -20.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}
// The result is not wrapped: halfway from 350 to 10 is 360.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
// Stepping towards current + delta takes the short way, and the result may leave [0, 360). A step
// of exactly 20 from 350 to 10 returns 370, as only a strictly larger step returns the target
// itself.
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}
// Here t is the blend fraction, unlike GLSL smoothstep, where the third argument is the value to
// place between the edges. The curve is flat at both ends: t = 0.25 becomes 0.15625.
inline float SmoothStep(float from, float to, float t) {
    t = Clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
// velocity is both input and output; keep one variable per damped value and pass it on every call.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime);
// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
// The value must fit in an int.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// Rounds down for negatives too: -1.5 gives -2, where a bare cast would give -1.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
}  // namespace Mathf

namespace Vector3 {
inline constexpr glm::vec3 zero{0.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 one{1.0f, 1.0f, 1.0f};
inline constexpr glm::vec3 up{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 down{0.0f, -1.0f, 0.0f};
inline constexpr glm::vec3 forward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 back{0.0f, 0.0f, -1.0f};
inline constexpr glm::vec3 right{1.0f, 0.0f, 0.0f};
inline constexpr glm::vec3 left{-1.0f, 0.0f, 0.0f};

inline float Magnitude(const glm::vec3& v) { return glm::length(v); }
inline float SqrMagnitude(const glm::vec3& v) { return glm::dot(v, v); }
inline float Distance(const glm::vec3& a, const glm::vec3& b) { return glm::length(a - b); }
inline float Dot(const glm::vec3& a, const glm::vec3& b) { return glm::dot(a, b); }
inline glm::vec3 Cross(const glm::vec3& a, const glm::vec3& b) { return glm::cross(a, b); }
/// Zero for vectors of length 1e-5 or less.
inline glm::vec3 Normalized(const glm::vec3& v) {
    // Quaternion routines compare the result with zero to detect a missing direction, so the
    // fallback must be exactly zero.
    float len = glm::length(v);
    return len > 1e-5f ? v / len : zero;
}
inline glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
inline glm::vec3 LerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * t; }
inline glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    glm::vec3 d = target - current;
    float sq = glm::dot(d, d);
    // Equal points are caught first because the step divides by the distance. The sign test is
    // needed as squaring would hide a negative maxDelta, which moves away from the target.
    if (sq == 0.0f || (maxDelta >= 0.0f && sq <= maxDelta * maxDelta)) return target;
    return current + d / std::sqrt(sq) * maxDelta;
}
// Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) on (2, 0, 0)
// gives (3, 0, 0).
inline glm::vec3 Project(const glm::vec3& v, const glm::vec3& onNormal) {
    float sq = glm::dot(onNormal, onNormal);
    return sq < 1.17549435e-38f ? zero : onNormal * (glm::dot(v, onNormal) / sq);
}
// The part left after Project is removed. Without a usable normal there is no plane, and v comes
// back unchanged.
inline glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal) {
    float sq = glm::dot(planeNormal, planeNormal);
    return sq < 1.17549435e-38f ? v : v - planeNormal * (glm::dot(v, planeNormal) / sq);
}
/// Unsigned angle in degrees between two directions, 0 when either is (nearly) zero.
inline float Angle(const glm::vec3& from, const glm::vec3& to) {
    float denominator = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
    if (denominator < 1e-15f) return 0.0f;
    // Without the clamp, rounding on parallel vectors could hand acos a value above 1 and yield
    // NaN.
    float c = Mathf::Clamp(glm::dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(c) * Mathf::Rad2Deg;
}
/// Angle in degrees from `from` to `to`, negative when the turn is clockwise about `axis`.
inline float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    float angle = Angle(from, to);
    // Only the sign of this product is used, so the axis length has no effect on the angle.
    // Forward to right about up is +90, and right to forward is -90.
    float s = glm::dot(axis, glm::cross(from, to));
    return s < 0.0f ? -angle : angle;
}
// Comparing squares saves the root for short vectors, and a zero vector is never divided.
inline glm::vec3 ClampMagnitude(const glm::vec3& v, float maxLength) {
    float sq = glm::dot(v, v);
    return sq > maxLength * maxLength ? v / std::sqrt(sq) * maxLength : v;
}
inline glm::vec3 Scale(const glm::vec3& a, const glm::vec3& b) { return a * b; }
// Expects a unit normal: (1, -1, 0) off up gives (1, 1, 0).
inline glm::vec3 Reflect(const glm::vec3& dir, const glm::vec3& normal) {
    return dir - 2.0f * glm::dot(normal, dir) * normal;
}
// Turns the direction at a constant rate and blends the length linearly.
glm::vec3 Slerp(const glm::vec3& a, const glm::vec3& b, float t);
// The turn limit is in radians here, while Quaternion::RotateTowards takes degrees.
glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadiansDelta,
                        float maxMagnitudeDelta);
// Each axis is damped alone, so maxSpeed limits each component and not the length of the velocity.
glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity, float smoothTime,
                     float maxSpeed, float deltaTime);
}  // namespace Vector3

namespace Quaternion {
// The constructor takes w first.
inline const glm::quat identity{1.0f, 0.0f, 0.0f, 0.0f};

/// Rotation by Euler angles in degrees: Z first, then X, then Y.
glm::quat Euler(float x, float y, float z);
inline glm::quat Euler(const glm::vec3& e) { return Euler(e.x, e.y, e.z); }
/// Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles(q)) == q.
glm::vec3 EulerAngles(const glm::quat& q);
// The axis may have any length above 1e-5, since it is normalised first.
inline glm::quat AngleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(degrees * Mathf::Deg2Rad, Vector3::Normalized(axis));
}
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible; identity for a
/// zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = Vector3::up);
// Takes the shortest turn; identity when either vector is nearly zero.
glm::quat FromToRotation(const glm::vec3& from, const glm::vec3& to);
/// Angle in degrees between two rotations.
float Angle(const glm::quat& a, const glm::quat& b);
glm::quat Slerp(const glm::quat& a, const glm::quat& b, float t);
glm::quat SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t);
// Cheaper than Slerp, but the turning speed varies along the way.
glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t);
// Lands on `to` without passing it: 90 degrees apart with a limit of 30 covers a third.
glm::quat RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta);
inline glm::quat Inverse(const glm::quat& q) { return glm::inverse(q); }
inline float Dot(const glm::quat& a, const glm::quat& b) { return glm::dot(a, b); }
}  // namespace Quaternion

}  // namespace engine
