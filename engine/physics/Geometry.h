#pragma once

// Closest-point helpers on the collider primitives (internal to the physics module).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"

namespace engine::geometry {

glm::vec3 ClosestPointOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p);
glm::vec3 ClosestPointOnTriangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
                                 const glm::vec3& p);
/// Box, sphere and capsule: `p` itself when inside.
glm::vec3 ClosestPointOnPrimitive(const ColliderGeometry& g, const glm::vec3& p);
/// Box, sphere and capsule: inside or on the surface (within `tolerance`).
bool ContainsPoint(const ColliderGeometry& g, const glm::vec3& p, float tolerance = 1e-5f);
Bounds PrimitiveBounds(const ColliderGeometry& g);
/// Where a ray from `origin` along the unit `direction` first enters a box, sphere or capsule; false when
/// it misses or starts inside.
bool RayIntersect(const ColliderGeometry& g, const glm::vec3& origin, const glm::vec3& direction, float& t,
                  glm::vec3& normal);
/// Where a sphere of `radius` moving from `origin` along the unit `direction` first touches a box, sphere
/// or capsule that it does not overlap at the start: the travelled distance, the touching point on the
/// shape and the shape's normal there.
bool SphereSweep(const ColliderGeometry& g, float radius, const glm::vec3& origin, const glm::vec3& direction,
                 float& t, glm::vec3& point, glm::vec3& normal);
/// Absolute scale of a transform's chain with zero axes kept just above zero.
glm::vec3 SafeScale(const glm::vec3& lossyScale);

}  // namespace engine::geometry
