/*
 * Answers closest-point, containment, bounds, ray and sphere-sweep questions on world-space shapes
 * by arithmetic alone, without touching the physics world. Boxes are handled in their own frame,
 * where the faces line up with the axes, and capsules as a core segment with a radius.
 * RayIntersect and SphereSweep pick the routine by shape, and a sweep is solved as a ray against
 * the shape grown by the moving sphere's radius. Directions must have unit length, so that the
 * resulting `t` is a distance. Mesh shapes are not solved here and get the fallback result.
 */
#include "engine/physics/Geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Math.h"

namespace engine::geometry {

glm::vec3 ClosestPointOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p) {
    glm::vec3 ab = b - a;
    float len2 = glm::dot(ab, ab);
    // Ends that coincide, as in a capsule no taller than its diameter, would otherwise divide by
    // zero.
    if (len2 <= 1e-12f) return a;
    // For a segment from (0, 0, 0) to (4, 0, 0) and the point (6, 1, 0) the ratio is 24 / 16 =
    // 1.5, which clamps to 1 and gives `b`.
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
    // `va`, `vb` and `vc` are the unscaled barycentric weights of the three corners. A weight of
    // zero or less puts the point on or outside the edge opposite that corner.
    float vc = d1 * d4 - d3 * d2;
    // With an edge of length 4 and a point 1 along it, `d1` is 4 and `d3` is -12, so the fraction
    // is 4 / 16 = 0.25.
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
    // A triangle without area has no usable weights, so its first corner is the answer.
    if (std::fabs(denom) < 1e-20f) return a;
    float v = vb / denom, w = vc / denom;
    return a + ab * v + ac * w;
}

glm::vec3 ClosestPointOnPrimitive(const ColliderGeometry& g, const glm::vec3& p) {
    switch (g.shape) {
        case ColliderShape::Box: {
            glm::vec3 local = glm::inverse(g.rotation) * (p - g.center);
            // Clamping moves an outside point to the surface and leaves an inside one alone: half
            // extents (1, 1, 1) turn (3, 0.5, 0) into (1, 0.5, 0).
            glm::vec3 clamped = glm::clamp(local, -g.halfExtents, g.halfExtents);
            return g.center + g.rotation * clamped;
        }
        case ColliderShape::Sphere: {
            glm::vec3 d = p - g.center;
            float len = glm::length(d);
            // This also catches a point at the centre, whose zero length must not reach the
            // division.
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
            // Each world axis sums the reach of the three rotated half axes. Half extents (2, 1,
            // 1) turned 90 degrees about z give (1, 2, 1).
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
// Solves the quadratic for a unit `d` and takes the smaller root, the entry. From (-5, 0, 0) along
// +x towards a unit sphere at the origin, `b` is -5, `cc` is 24 and `disc` is 1, so `t` is 4. A
// sphere behind the start gives a negative root and counts as a miss.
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

// First entry of a ray into a capsule; false when it misses or starts inside.
bool RayCapsule(const glm::vec3& A, const glm::vec3& B, float r, const glm::vec3& o, const glm::vec3& d,
                float& t, glm::vec3& normal) {
    // The capsule is the union of its side and its two end spheres: the first entry into any of them.
    float best = Mathf::Infinity;
    glm::vec3 bestNormal(0.0f);
    glm::vec3 ba = B - A, oa = o - A;
    float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
    // For a unit `d` this is the squared axis length times the squared sine of the angle between
    // ray and axis, so it vanishes when they are parallel.
    float a = baba - bard * bard;
    // A parallel ray or an axis without length has no side hit to solve for; the end spheres
    // settle those cases.
    if (baba > 1e-12f && a > 1e-9f * baba) {
        float b = baba * glm::dot(d, oa) - baoa * bard;
        float c = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
        float h = b * b - a * c;
        if (h >= 0.0f) {
            float tc = (-b - std::sqrt(h)) / a;
            float y = baoa + tc * bard;
            // `y` is the position along the axis times the axis length, so the side covers only
            // values between 0 and `baba`. Outside that range the infinite cylinder was hit, not
            // the capsule.
            if (tc >= 0.0f && y > 0.0f && y < baba) {
                best = tc;
                // Taking away the axis point level with the hit leaves the vector pointing
                // straight out from the axis.
                bestNormal = oa + d * tc - ba * (y / baba);
            }
        }
    }
    for (const glm::vec3& cap : {A, B}) {
        float tc;
        if (RaySphere(cap, r, o, d, tc) && tc < best) {
            best = tc;
            bestNormal = o + d * tc - cap;
        }
    }
    if (best == Mathf::Infinity) return false;
    // A start inside the side but outside both end spheres can still find an entry into one of
    // them, so the whole capsule has to be tested.
    if (glm::length(o - ClosestPointOnSegment(A, B, o)) < r) return false;
    t = best;
    normal = glm::normalize(bestNormal);
    return true;
}

// Entry of a ray into an axis-aligned box [-h, h]; a ray starting inside enters at t = 0.
bool RaySlab(const glm::vec3& h, const glm::vec3& o, const glm::vec3& d, float& t, int& axis, float& sign) {
    float tmin = 0.0f, tmax = Mathf::Infinity;
    axis = -1;
    sign = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these two faces either stays between them or never gets there, and
        // dividing by its component would be meaningless.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i], t2 = (h[i] - o[i]) / d[i];
        // Moving up the axis enters through the lower face, whose outward normal points down; the
        // swap below handles the opposite direction.
        float s = -1.0f;
        if (t1 > t2) {
            std::swap(t1, t2);
            s = 1.0f;
        }
        // The ray is inside only after it has entered all three pairs of faces, so the latest
        // entry counts. When no entry lies ahead of the start, `axis` stays -1 and `t` stays 0.
        if (t1 > tmin) {
            tmin = t1;
            axis = i;
            sign = s;
        }
        tmax = std::min(tmax, t2);
        // Leaving one pair of faces before entering another means that the ray passes the box by.
        if (tmin > tmax) return false;
    }
    t = tmin;
    return true;
}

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
            int axis;
            float sign;
            // An axis of -1 means that the ray did not enter through a face ahead of it, which is
            // no hit here although RaySlab reports one.
            if (!RaySlab(g.halfExtents, lo, ld, t, axis, sign) || axis < 0) return false;
            glm::vec3 n(0.0f);
            n[axis] = sign;
            normal = g.rotation * n;
            return true;
        }
        case ColliderShape::Capsule:
            return RayCapsule(g.segmentA, g.segmentB, g.radius, o, d, t, normal);
        case ColliderShape::Mesh:
            break;
    }
    return false;
}

bool SphereSweep(const ColliderGeometry& g, float r, const glm::vec3& o, const glm::vec3& d, float& t,
                 glm::vec3& point, glm::vec3& normal) {
    switch (g.shape) {
        case ColliderShape::Sphere:
            // The spheres touch when the centres are the two radii apart: radii 1 and 0.5 with
            // centres 5 apart, moving head-on, meet at `t` = 3.5.
            if (!RaySphere(g.center, g.radius + r, o, d, t)) return false;
            normal = glm::normalize(o + d * t - g.center);
            point = g.center + normal * g.radius;
            return true;
        case ColliderShape::Capsule: {
            if (!RayCapsule(g.segmentA, g.segmentB, g.radius + r, o, d, t, normal)) return false;
            // The hit is on the grown capsule, so the touching point is rebuilt from the nearest
            // axis point and the shape's own radius.
            glm::vec3 s = ClosestPointOnSegment(g.segmentA, g.segmentB, o + d * t);
            point = s + normal * g.radius;
            return true;
        }
        case ColliderShape::Box: {
            // The box swept by a sphere is the union of the box grown by r along one axis at a time (three
            // slabs) and twelve capsules along its edges: the first entry into any of them.
            glm::quat inv = glm::inverse(g.rotation);
            glm::vec3 lo = inv * (o - g.center), ld = inv * d, h = g.halfExtents;
            // An edge's capsule is only tried where the ray could enter it before the best entry so far:
            // its bounding box, grown a little for rounding, is hit no later than that.
            const float slack = 1e-4f * (1.0f + r + std::max({h.x, h.y, h.z}));
            float best = Mathf::Infinity;
            auto mayEnterBefore = [&](const glm::vec3& centre, const glm::vec3& half) {
                float entry;
                int axis;
                float sign;
                return RaySlab(half + slack, lo - centre, ld, entry, axis, sign) && entry <= best + slack;
            };
            // The box grown on every side encloses all the parts tried below, so missing it rules
            // them all out.
            if (!mayEnterBefore(glm::vec3(0.0f), h + r)) return false;
            for (int i = 0; i < 3; ++i) {
                glm::vec3 grown = h;
                grown[i] += r;
                float ts;
                int axis;
                float sign;
                if (RaySlab(grown, lo, ld, ts, axis, sign) && ts < best) best = ts;
            }
            for (int i = 0; i < 3; ++i) {
                // Four corners for each of three directions make the twelve edges, with the bits
                // of `corner` choosing the signs. For `i` = 0 and `corner` = 1 the edge runs along
                // x at y = +h.y and z = -h.z.
                int j = (i + 1) % 3, k = (i + 2) % 3;
                for (int corner = 0; corner < 4; ++corner) {
                    glm::vec3 a(0.0f);
                    a[j] = (corner & 1) ? h[j] : -h[j];
                    a[k] = (corner & 2) ? h[k] : -h[k];
                    glm::vec3 b = a;
                    a[i] = -h[i];
                    b[i] = h[i];
                    // Half size of the box around this edge's capsule: `r` on every axis, plus the
                    // half edge along its own.
                    glm::vec3 half(r);
                    half[i] += h[i];
                    if (!mayEnterBefore((a + b) * 0.5f, half)) continue;
                    float te;
                    glm::vec3 ne;
                    if (RayCapsule(a, b, r, lo, ld, te, ne) && te < best) best = te;
                }
            }
            if (best == Mathf::Infinity) return false;
            t = best;
            glm::vec3 centre = o + d * t;
            // Contact data comes from the final centre and not from the part that was hit, so
            // faces, edges and corners need no separate handling.
            point = ClosestPointOnPrimitive(g, centre);
            normal = Vector3::Normalized(centre - point);
            // A centre on or inside the box coincides with its closest point and gives no
            // direction, so the normal faces back along the motion.
            if (normal == Vector3::zero) normal = -d;
            return true;
        }
        case ColliderShape::Mesh:
            break;
    }
    return false;
}

glm::vec3 SafeScale(const glm::vec3& lossyScale) {
    // For example, (-2, 0, 1) becomes (2, 0.000001, 1).
    return glm::max(glm::abs(lossyScale), glm::vec3(1e-6f));
}

}  // namespace engine::geometry
