// The sphere sweep against a box, checked against a sweep marched along the path with closest points.

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine/physics/Geometry.h"

using namespace engine;
using namespace engine::geometry;

namespace {

// Distance from the sphere's centre to the box, less the radius, at `t` along the path.
float Gap(const ColliderGeometry& box, float r, const glm::vec3& o, const glm::vec3& d, float t) {
    const glm::vec3 c = o + d * t;
    return glm::length(c - ClosestPointOnPrimitive(box, c)) - r;
}

struct Marched {
    bool hit = false;
    float t = 0.0f;
    float closestGap = 1e9f;  // how near the path comes; a graze is left out of the comparison
};

Marched March(const ColliderGeometry& box, float r, const glm::vec3& o, const glm::vec3& d, float length) {
    Marched m;
    const float step = 1e-3f;
    for (float t = 0.0f; t <= length; t += step) {
        const float gap = Gap(box, r, o, d, t);
        m.closestGap = std::min(m.closestGap, gap);
        if (gap > 0.0f || m.hit) continue;
        float lo = std::max(0.0f, t - step), hi = t;
        for (int i = 0; i < 40; ++i) {
            const float mid = 0.5f * (lo + hi);
            (Gap(box, r, o, d, mid) > 0.0f ? lo : hi) = mid;
        }
        m.hit = true;
        m.t = hi;
    }
    return m;
}

// Rays aimed at points near the box's faces, edges and corners, from all around it: a sweep that leaves
// out an edge it should have tried enters later, or not at all.
TEST(GeometryTest, ASphereSweptAtABoxFirstTouchesItWhereTheMarchedPathDoes) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    ColliderGeometry box;
    box.shape = ColliderShape::Box;
    box.center = glm::vec3(0.5f, -1.0f, 2.0f);
    box.halfExtents = glm::vec3(1.5f, 0.4f, 0.8f);
    box.rotation = glm::normalize(glm::quat(0.9f, 0.2f, -0.3f, 0.1f));
    int compared = 0, hits = 0;
    for (int i = 0; i < 400; ++i) {
        const float r = 0.1f + 0.6f * (unit(random) + 1.0f) * 0.5f;
        glm::vec3 aim(unit(random), unit(random), unit(random));
        aim = box.center + box.rotation * (aim * (box.halfExtents + r));  // near the grown box's surface
        const glm::vec3 from =
            box.center + glm::normalize(glm::vec3(unit(random), unit(random), unit(random))) * 6.0f;
        const glm::vec3 d = glm::normalize(aim - from);
        if (Gap(box, r, from, d, 0.0f) <= 0.0f) continue;

        float t = 0.0f;
        glm::vec3 point, normal;
        const bool hit = SphereSweep(box, r, from, d, t, point, normal);
        const Marched expected = March(box, r, from, d, 12.0f);
        if (std::fabs(expected.closestGap) < 2e-3f) continue;  // a graze: either answer is right
        ++compared;
        ASSERT_EQ(hit, expected.hit) << "ray " << i;
        if (!hit) continue;
        ++hits;
        EXPECT_NEAR(t, expected.t, 2e-3f) << "ray " << i;
        EXPECT_NEAR(Gap(box, r, from, d, t), 0.0f, 2e-3f) << "ray " << i;
        EXPECT_NEAR(glm::length(point - ClosestPointOnPrimitive(box, from + d * t)), 0.0f, 1e-3f);
    }
    EXPECT_GT(compared, 300);
    EXPECT_GT(hits, 150);
}

}  // namespace
