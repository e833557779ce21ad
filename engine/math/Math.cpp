/*
 * Holds the longer scalar, vector and quaternion routines, most of which pass their inputs through
 * a guard for degenerate cases before calling GLM. Vector damping runs the scalar version on each
 * axis, and turning a vector goes through Slerp on unit directions. The quaternion routines work
 * out an angle or a basis first and return normalised results or identity. No state is kept here:
 * the damping velocity lives with the caller and must be handed back on the next call.
 */
#include "engine/math/Math.h"

namespace engine {

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // The floor keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    float exp = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTo = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the gap limits the speed: maxSpeed 5 with smoothTime 0.5 allows a gap of 2.5, and
    // the working target is pulled in to match.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * exp;
    float output = target + (change + temp) * exp;
    // True once the output has passed the real target, which is why originalTo was saved before
    // the clamp; the value then lands exactly there.
    if ((originalTo - current > 0.0f) == (output > originalTo)) {
        output = originalTo;
        velocity = (output - originalTo) / deltaTime;
    }
    return output;
}

glm::vec3 Vector3::Slerp(const glm::vec3& a, const glm::vec3& b, float t) {
    t = Mathf::Clamp01(t);
    float la = glm::length(a), lb = glm::length(b);
    // A zero vector has no direction to turn, so the blend is a straight line.
    if (la < 1e-6f || lb < 1e-6f) return Lerp(a, b, t);
    glm::vec3 na = a / la, nb = b / lb;
    float angle = std::acos(Mathf::Clamp(glm::dot(na, nb), -1.0f, 1.0f));
    // Length blends linearly and apart from direction: lengths 2 and 4 give 3 halfway.
    float len = Mathf::LerpUnclamped(la, lb, t);
    if (angle < 1e-5f) return Normalized(Lerp(na, nb, t)) * len;
    glm::vec3 axis = glm::cross(na, nb);
    if (glm::dot(axis, axis) < 1e-12f) {
        // Opposite directions: turn about any perpendicular axis.
        axis = glm::cross(na, std::fabs(na.x) < 0.9f ? right : up);
    }
    glm::quat q = glm::angleAxis(angle * t, glm::normalize(axis));
    return (q * na) * len;
}

glm::vec3 Vector3::RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadiansDelta,
                                 float maxMagnitudeDelta) {
    float lc = glm::length(current), lt = glm::length(target);
    if (lc < 1e-6f || lt < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
    // Rounding can push the dot product just past 1, where acos returns NaN.
    float angle = std::acos(Mathf::Clamp(glm::dot(current / lc, target / lt), -1.0f, 1.0f));
    float newLen = Mathf::MoveTowards(lc, lt, maxMagnitudeDelta);
    if (angle < 1e-6f) return target / lt * newLen;
    // The share of the turn allowed now: 1 radian apart with a limit of 0.25 gives t = 0.25.
    float t = std::min(1.0f, maxRadiansDelta / angle);
    return Normalized(Slerp(current / lc, target / lt, t)) * newLen;
}

glm::vec3 Vector3::SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                              float smoothTime, float maxSpeed, float deltaTime) {
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) out[i] = Mathf::SmoothDamp(current[i], target[i], velocity[i], smoothTime, maxSpeed, deltaTime);
    return out;
}

glm::quat Quaternion::Euler(float x, float y, float z) {
    glm::quat qx = glm::angleAxis(x * Mathf::Deg2Rad, Vector3::right);
    glm::quat qy = glm::angleAxis(y * Mathf::Deg2Rad, Vector3::up);
    glm::quat qz = glm::angleAxis(z * Mathf::Deg2Rad, Vector3::forward);
    // The rightmost factor acts first, so this order must match the matrix that EulerAngles takes
    // apart.
    return qy * qx * qz;
}

namespace {
float Wrap360(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0.0f) w += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0.
    if (w >= 360.0f) w -= 360.0f;
    return w;
}
}  // namespace

glm::vec3 Quaternion::EulerAngles(const glm::quat& q) {
    // R = Ry * Rx * Rz; m[column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // With this rotation order, element [2][1] is -sin(x), and the other angles are read from
    // elements that share the factor cos(x).
    float sx = Mathf::Clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Near x = +-90 degrees cos(x) vanishes and Y and Z turn about the same axis. Z is set to
        // 0 and Y takes the whole turn.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * Mathf::Rad2Deg), Wrap360(y * Mathf::Rad2Deg), Wrap360(z * Mathf::Rad2Deg)};
}

glm::quat Quaternion::LookRotation(const glm::vec3& forward, const glm::vec3& up) {
    glm::vec3 f = Vector3::Normalized(forward);
    if (f == Vector3::zero) return identity;
    // The operand order matters: up +Y crossed with forward +Z gives right +X. Swapped, the basis
    // would be mirrored and no longer a rotation.
    glm::vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) {
        // Forward along up: pick the rotation that turns +Z onto forward directly.
        return FromToRotation(Vector3::forward, f);
    }
    r = glm::normalize(r);
    glm::vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

glm::quat Quaternion::FromToRotation(const glm::vec3& from, const glm::vec3& to) {
    glm::vec3 a = Vector3::Normalized(from), b = Vector3::Normalized(to);
    if (a == Vector3::zero || b == Vector3::zero) return identity;
    float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-6f) return identity;
    if (d <= -1.0f + 1e-6f) {
        // Opposite directions leave the axis open, so any perpendicular will do. The cross with
        // right vanishes when a lies along X, hence the second try with up.
        glm::vec3 axis = glm::cross(a, Vector3::right);
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(a, Vector3::up);
        return glm::angleAxis(Mathf::PI, glm::normalize(axis));
    }
    return glm::rotation(a, b);
}

float Quaternion::Angle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. Rotations closer
    // than about 0.16 degrees count as equal.
    float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Mathf::Rad2Deg;
}

glm::quat Quaternion::SlerpUnclamped(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, t));
}

glm::quat Quaternion::Slerp(const glm::quat& a, const glm::quat& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

glm::quat Quaternion::Lerp(const glm::quat& a, const glm::quat& b, float t) {
    t = Mathf::Clamp01(t);
    // Flipping b when the dot product is negative makes the blend take the shorter way round.
    glm::quat bb = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(glm::quat(a.w + (bb.w - a.w) * t, a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t,
                                    a.z + (bb.z - a.z) * t));
}

glm::quat Quaternion::RotateTowards(const glm::quat& from, const glm::quat& to, float maxDegreesDelta) {
    float angle = Angle(from, to);
    // Avoids dividing by zero below, and snaps to the goal once Angle treats the two as equal.
    if (angle == 0.0f) return to;
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegreesDelta / angle));
}

}  // namespace engine
