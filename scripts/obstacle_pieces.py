"""The course's obstacle pieces as template objects, shared by scripts/gen-obstacles (one template per
kind, under assets/Resources/Obstacles) and scripts/gen-maps (pieces placed in the sample maps).

Every piece is one object tree whose root sits at `position`. References inside a piece are written
relative to the file's root, so a piece placed in a map is given the path of its root there (`at`).
Parts that harm the character are tagged "Obstacle"; trigger zones sit on layer 2, out of the ground
casts' and the autopilot's reach.
"""

IGNORE_RAYCAST = 2
IN_OUT_SINE = 4  # engine::Ease


# The obstacles' colours, one per kind so that a player tells them apart, written as material assets
# under Materials/Obstacles by scripts/gen-obstacles.
MATERIALS = {
    "Slider": [0.95, 0.55, 0.1, 1.0],
    "Door": [0.1, 0.55, 0.55, 1.0],
    "Crusher": [0.5, 0.1, 0.12, 1.0],
    "Shuttle": [0.95, 0.85, 0.15, 1.0],
    "Windmill": [0.45, 0.25, 0.7, 1.0],
    "Pendulum": [0.3, 0.32, 0.38, 1.0],
    "Rope": [0.35, 0.25, 0.15, 1.0],
    "Paddle": [0.85, 0.2, 0.6, 1.0],
    "Lever": [0.2, 0.6, 0.25, 1.0],
    "LeverWall": [0.55, 0.7, 0.55, 1.0],
    "Spinner": [0.9, 0.9, 0.8, 1.0],
}


def _render(material):
    """Drawn by the window as a unit cube in the material's colour."""
    return [{"type": "MeshFilter", "fields": {"primitive": 1}},
            {"type": "MeshRenderer", "fields": {"materials": [{"asset": "Materials/Obstacles/" + material}]}}]


def _r(values):
    return [round(float(v), 3) for v in values]


def _ref(at, path):
    return {"ref": f"{at}/{path}" if at else path}


def _block(name, position, size, material, tag="Obstacle", components=(), children=None, rotation=None):
    obj = {"name": name}
    if tag:
        obj["tag"] = tag
    obj["position"] = _r(position)
    if rotation:
        obj["rotation"] = _r(rotation)
    obj["scale"] = _r(size)
    obj["components"] = [{"type": "BoxCollider"}] + _render(material) + list(components)
    if children:
        obj["children"] = children
    return obj


def _node(name, position, components=(), children=(), rotation=None):
    obj = {"name": name, "position": _r(position)}
    if rotation:
        obj["rotation"] = _r(rotation)
    if components:
        obj["components"] = list(components)
    if children:
        obj["children"] = list(children)
    return obj


KINEMATIC = {"type": "Rigidbody", "fields": {"isKinematic": True}}


def slider(name, position, travel, duration=1.5, stop=0.5, start=0.0, size=(1.5, 1.5, 1.5), at=""):
    """A block that slides out by `travel` and back, endlessly (MovingObject)."""
    return _node(name, position, components=[{"type": "MovingObject", "fields": {
        "movingObject": _ref(at, "Block"), "endPos": _ref(at, "End"), "movingDuration": duration,
        "stopTime": stop, "startTime": start, "oneMoveTrigger": False}}], children=[
        _block("Block", (0.0, size[1] / 2, 0.0), size, "Slider", components=[KINEMATIC]),
        _node("End", (travel[0], size[1] / 2 + travel[1], travel[2])),
    ])


def sliding_door(name, position, zone_offset, travel, duration=0.6, size=(2.0, 3.0, 0.5), at=""):
    """A wall that slides once by `travel` when the character enters the zone in front of it; the zone
    lies `zone_offset` from the wall, across the whole roof (MovingObject, one move)."""
    return _node(name, position, children=[
        _block("Door", (0.0, size[1] / 2, 0.0), size, "Door", components=[KINEMATIC]),
        _node("End", (travel[0], size[1] / 2 + travel[1], travel[2])),
        {"name": "Zone", "layer": IGNORE_RAYCAST, "position": _r((zone_offset[0], 1.5, zone_offset[2])),
         "scale": [12.0, 3.0, 1.0], "components": [
             {"type": "BoxCollider", "fields": {"isTrigger": True}},
             {"type": "MovingObject", "fields": {
                 "movingObject": _ref(at, "Door"), "endPos": _ref(at, "End"), "movingDuration": duration,
                 "oneMoveTrigger": True}}]},
    ])


def crusher(name, position, size=(1.5, 1.5, 1.5), distance=3.0):
    """A block that rises, shakes and crashes down on the roof (ObstacleFall)."""
    return _block(name, (position[0], position[1] + size[1] / 2, position[2]), size, "Crusher",
                  components=[KINEMATIC, {"type": "ObstacleFall", "fields": {"_distance": distance}}])


def shuttle(name, position, distance=0.75, duration=1.0, center=True, size=(0.8, 2.0, 0.8)):
    """A post that slides along its right direction, around its start or to one side (ObstacleMove)."""
    return _block(name, (position[0], position[1] + size[1] / 2, position[2]), size, "Shuttle", components=[
        KINEMATIC, {"type": "ObstacleMove", "fields": {
            "_distance": distance, "_duration": duration, "_center": center, "_ease": IN_OUT_SINE}}])


def windmill(name, position, radius=2.0, duration=1.5):
    """A bar turning about the course's direction through `position` (ObstacleRotate)."""
    return _node(name, position, components=[{"type": "ObstacleRotate", "fields": {"_duration": duration}}],
                 children=[_block("Bar", (0.0, 0.0, 0.0), (radius * 2, 0.4, 0.4), "Windmill")])


def pendulum(name, pivot, length=5.0, max_angle=45.0, duration=1.0):
    """A weight hanging `length` below `pivot` that swings across the course (ObstacleSwing)."""
    return _node(name, pivot, components=[{"type": "ObstacleSwing", "fields": {
        "_maxAngle": max_angle, "_duration": duration, "_ease": IN_OUT_SINE}}], children=[
        _block("Arm", (0.0, -length / 2, 0.0), (0.2, length, 0.2), "Rope", tag=None),
        _block("Weight", (0.0, -length, 0.0), (1.0, 1.0, 1.0), "Pendulum"),
    ])


def paddle(name, position, radius=2.0, speed=120.0):
    """A paddle spun by a hinge motor about the course's direction."""
    return _block(name, position, (radius * 2, 0.4, 0.4), "Paddle", components=[
        {"type": "Rigidbody", "fields": {"useGravity": False, "mass": 5.0}},
        {"type": "HingeJoint", "fields": {"axis": [0.0, 0.0, 1.0], "useMotor": True,
                                          "motor": {"targetVelocity": speed, "force": 1000.0}}}])


def _lever(name, position, type_, refs, dist, mul, at, children=()):
    fields = {"turnParent": _ref(at, "Handle"), "turn": [0.0, 0.0, -90.0], "dist": _r(dist), "type": type_,
              "obst": [{"ref": r} for r in refs], "mul": mul}
    return _node(name, position, children=[
        _block("Post", (0.0, 0.75, 0.0), (0.6, 1.5, 0.6), "Lever", tag=None,
               components=[{"type": "ObstacleInteractif", "fields": fields}]),
        _block("Handle", (0.0, 2.0, 0.0), (0.2, 1.0, 0.2), "Lever", tag=None),
    ] + list(children))


def wall(name, position, size=(2.0, 3.0, 0.5)):
    """A wall standing on the roof at `position`, for a lever to sink."""
    return _block(name, (position[0], position[1] + size[1] / 2, position[2]), size, "LeverWall")


def wall_lever(name, position, walls, dist=(0.0, 1.2, 0.0), mul=1, at="", children=()):
    """A lever that sinks the walls given (by path from the file's root) step by step: the first by
    `dist`, each next one `mul` steps further (ObstacleInteractif, type 0)."""
    return _lever(name, position, 0, walls, dist, mul, at, children)


def mover_lever(name, position, movers, at="", children=()):
    """A lever that slows and stops the movers given, by path from the file's root (type 1)."""
    return _lever(name, position, 1, movers, (0.0, 0.0, 0.0), 0, at, children)


def roll_zone(name, position, size):
    """A zone that makes an airborne character roll and bounce (AutoRoll)."""
    return {"name": name, "layer": IGNORE_RAYCAST, "position": _r(position), "scale": _r(size),
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": True}}, {"type": "AutoRoll"}]}


def spinner(name, position, angular_velocity=(0.0, 90.0, 0.0), size=(1.2, 0.2, 1.2)):
    """A decoration that spins at a constant rate (AutoRotate); it has no collider."""
    return {"name": name, "position": _r(position), "scale": _r(size),
            "components": _render("Spinner") + [{"type": "AutoRotate", "fields": {"_angularVelocity": _r(angular_velocity)}}]}
