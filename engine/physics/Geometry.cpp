#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"

namespace engine::geometry {

glm::vec3 ClosestPointOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    if (len2 <= 1e-12f) return a;
    float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * t;
}

// Region tests of Ericson, Real-Time Collision Detection, 5.1.5.
glm::vec3 ClosestPointOnTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                 const glm::vec3& p) {
    glm::vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    glm::vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return a + ab * (d1 / (d1 - d3));
    glm::vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = va + vb + vc;
    if (std::fabs(denom) < 1e-20f) return a;
    float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

glm::vec3 ClosestPointOnPrimitive(const ColliderGeometry& g, const glm::vec3& p) {
    switch (g.shape) {
        case ColliderShape::Box: {
            glm::vec3 local = glm::inverse(g.rotation) * (p - g.center);
            glm::vec3 clamped = glm::clamp(local, -g.halfExtents, g.halfExtents);
            return g.center + g.rotation * clamped;
        }
        case ColliderShape::Sphere: {
            glm::vec3 d = p - g.center;
            float len = glm::length(d);
            if (len <= g.radius) return p;
            return g.center + d * (g.radius / len);
        }
        case ColliderShape::Capsule: {
            glm::vec3 s = ClosestPointOnSegment(g.segmentA, g.segmentB, p);
            glm::vec3 d = p - s;
            float len = glm::length(d);
            if (len <= g.radius) return p;
            return s + d * (g.radius / len);
        }
        case ColliderShape::Mesh:
            break;
    }
    return p;
}

bool ContainsPoint(const ColliderGeometry& g, const glm::vec3& p, float tolerance) {
    switch (g.shape) {
        case ColliderShape::Box: {
            glm::vec3 local = glm::abs(glm::inverse(g.rotation) * (p - g.center));
            glm::vec3 h = g.halfExtents + glm::vec3(tolerance);
            return local.x <= h.x && local.y <= h.y && local.z <= h.z;
        }
        case ColliderShape::Sphere:
            return glm::length(p - g.center) <= g.radius + tolerance;
        case ColliderShape::Capsule:
            return glm::length(p - ClosestPointOnSegment(g.segmentA, g.segmentB, p)) <= g.radius + tolerance;
        case ColliderShape::Mesh:
            break;
    }
    return false;
}

Bounds PrimitiveBounds(const ColliderGeometry& g) {
    Bounds b;
    switch (g.shape) {
        case ColliderShape::Box: {
            glm::mat3 r = glm::mat3_cast(g.rotation);
            glm::vec3 e = glm::abs(r[0]) * g.halfExtents.x + glm::abs(r[1]) * g.halfExtents.y +
                          glm::abs(r[2]) * g.halfExtents.z;
            b.center = g.center;
            b.extents = e;
            break;
        }
        case ColliderShape::Sphere:
            b.center = g.center;
            b.extents = glm::vec3(g.radius);
            break;
        case ColliderShape::Capsule:
            b.SetMinMax(glm::min(g.segmentA, g.segmentB) - glm::vec3(g.radius),
                        glm::max(g.segmentA, g.segmentB) + glm::vec3(g.radius));
            break;
        case ColliderShape::Mesh:
            break;
    }
    return b;
}

namespace {
bool RaySphere(const glm::vec3& c, float r, const glm::vec3& o, const glm::vec3& d, float& t) {
    glm::vec3 oc = o - c;
    float b = glm::dot(oc, d);
    float cc = glm::dot(oc, oc) - r * r;
    if (cc < 0.0f) return false;  // starts inside
    float disc = b * b - cc;
    if (disc < 0.0f) return false;
    t = -b - std::sqrt(disc);
    return t >= 0.0f;
}
}  // namespace

bool RayIntersect(const ColliderGeometry& g, const glm::vec3& o, const glm::vec3& d, float& t,
                  glm::vec3& normal) {
    switch (g.shape) {
        case ColliderShape::Sphere:
            if (!RaySphere(g.center, g.radius, o, d, t)) return false;
            normal = glm::normalize(o + d * t - g.center);
            return true;
        case ColliderShape::Box: {
            glm::quat inv = glm::inverse(g.rotation);
            glm::vec3 lo = inv * (o - g.center), ld = inv * d;
            float tmin = -Mathf::Infinity, tmax = Mathf::Infinity;
            int axis = -1;
            float sign = 0.0f;
            for (int i = 0; i < 3; ++i) {
                float h = g.halfExtents[i];
                if (std::fabs(ld[i]) < 1e-12f) {
                    if (std::fabs(lo[i]) > h) return false;
                    continue;
                }
                float t1 = (-h - lo[i]) / ld[i], t2 = (h - lo[i]) / ld[i];
                float s = -1.0f;
                if (t1 > t2) {
                    std::swap(t1, t2);
                    s = 1.0f;
                }
                if (t1 > tmin) {
                    tmin = t1;
                    axis = i;
                    sign = s;
                }
                tmax = std::min(tmax, t2);
            }
            if (axis < 0 || tmin > tmax || tmin < 0.0f) return false;
            t = tmin;
            glm::vec3 n(0.0f);
            n[axis] = sign;
            normal = g.rotation * n;
            return true;
        }
        case ColliderShape::Capsule: {
            // The capsule is the union of its side and its two end spheres: the first entry into any of them.
            float best = Mathf::Infinity;
            glm::vec3 bestNormal(0.0f);
            glm::vec3 ba = g.segmentB - g.segmentA, oa = o - g.segmentA;
            float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
            float a = baba - bard * bard;
            if (baba > 1e-12f && a > 1e-9f * baba) {
                float b = baba * glm::dot(d, oa) - baoa * bard;
                float c = baba * glm::dot(oa, oa) - baoa * baoa - g.radius * g.radius * baba;
                float h = b * b - a * c;
                if (c >= 0.0f && h >= 0.0f) {
                    float tc = (-b - std::sqrt(h)) / a;
                    float y = baoa + tc * bard;
                    if (tc >= 0.0f && y > 0.0f && y < baba) {
                        best = tc;
                        bestNormal = (oa + d * tc - ba * (y / baba)) / g.radius;
                    }
                }
            }
            for (const glm::vec3& cap : {g.segmentA, g.segmentB}) {
                float tc;
                if (RaySphere(cap, g.radius, o, d, tc) && tc < best) {
                    best = tc;
                    bestNormal = glm::normalize(o + d * tc - cap);
                }
            }
            if (best == Mathf::Infinity) return false;
            t = best;
            normal = glm::normalize(bestNormal);
            return true;
        }
        case ColliderShape::Mesh:
            break;
    }
    return false;
}

glm::vec3 SafeScale(const glm::vec3& lossyScale) {
    return glm::max(glm::abs(lossyScale), glm::vec3(1e-6f));
}

}  // namespace engine::geometry
