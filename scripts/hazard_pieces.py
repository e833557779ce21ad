"""The course's hazards as template objects, shared by scripts/gen-hazards (the templates under
assets/Resources/Hazards) and scripts/gen-maps (hazards placed in the sample maps).

Every piece is one object tree whose root sits at `position`; references inside a piece are relative to
the piece's root, so a piece placed in a map is given the path of its root there (`at`). Barrels and
crates are tagged "Obstacle" (they harm the runner, and the fireball smashes them) and sit on the "Prop"
layer; trigger zones sit on layer 2, out of the ground casts' reach.
"""

IGNORE_RAYCAST = 2
PROP = "Prop"
HAZARDS = "Hazards/"
CUBE = {"type": "MeshFilter", "fields": {"primitive": 1}}
CONE = 1  # engine::ParticleShape: a cone about the forward axis

# The hazards' colours, written as material assets by scripts/gen-hazards.
MATERIALS = {
    "TNT": [0.85, 0.12, 0.1, 1.0],
    "Wood": [0.62, 0.42, 0.2, 1.0],
    "Spikes": [0.55, 0.55, 0.6, 1.0],
}


def _r(values):
    return [round(float(v), 3) for v in values]


def _ref(at, path):
    if not at:
        return {"ref": path}
    return {"ref": f"{at}{path}" if path.startswith("#") else f"{at}/{path}"}


def _drawn(material):
    return [CUBE, {"type": "MeshRenderer", "fields": {"materials": [{"asset": f"Materials/Hazards/{material}"}]}}]


def explosion(name="Explosion"):
    """A blast that kills what is in reach, breaks crates and throws bodies, with its burst of fire."""
    return {"name": name, "components": [
        {"type": "ExplosionDamage", "fields": {"_force": 10.0, "_upForce": 5.0, "_radius": 5.0}},
        {"type": "ParticleSystem", "fields": {
            "looping": False, "duration": 1.0, "startLifetime": 0.6, "startSpeed": 8.0, "startSize": 1.2,
            "startColor": [1.0, 0.55, 0.1, 1.0], "rateOverTime": 0.0, "bursts": [{"time": 0.0, "count": 40}]}},
    ]}


def wave(name="Wave"):
    """An expanding sphere that kills the samurai it reaches, for a second."""
    return {"name": name, "layer": IGNORE_RAYCAST, "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": True, "radius": 0.5}},
        {"type": "Rigidbody", "fields": {"isKinematic": True, "useGravity": False}},
        {"type": "WaveDamageEffect", "fields": {"_endScale": 2.0}},
    ]}


def hit_burst(name="HitBurst"):
    """The small burst where a damaging particle hits."""
    return {"name": name, "components": [{"type": "ParticleSystem", "fields": {
        "looping": False, "duration": 0.5, "startLifetime": 0.4, "startSpeed": 3.0, "startSize": 0.3,
        "startColor": [1.0, 0.8, 0.3, 1.0], "rateOverTime": 0.0, "bursts": [{"time": 0.0, "count": 8}]}}]}


def tnt(name, position):
    """A barrel that blows up when a damaging object touches it or when it is killed."""
    return {
        "name": name, "tag": "Obstacle", "layer": PROP,
        "position": _r((position[0], position[1] + 0.6, position[2])),
        "components": [
            {"type": "BoxCollider", "fields": {"size": [1.0, 1.2, 1.0]}},
            {"type": "TNT", "fields": {"baseHps": 1.0, "_explosionFx": {"asset": HAZARDS + "Explosion"}}},
        ],
        "children": [{"name": "Barrel", "scale": [1.0, 1.2, 1.0], "components": _drawn("TNT")}],
    }


def crate(name, position, size=1.2, pieces=4, at=""):
    """A crate that bursts into `pieces` slabs."""
    step = size / pieces
    slabs = [{"name": f"Piece{i}", "layer": PROP, "position": _r((-size / 2 + step * (i + 0.5), 0.0, 0.0)),
              "scale": _r((step * 0.9, size * 0.9, size * 0.9)),
              "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}] + _drawn("Wood")}
             for i in range(pieces)]
    return {
        "name": name, "tag": "Obstacle", "layer": PROP,
        "position": _r((position[0], position[1] + size / 2, position[2])),
        "components": [
            {"type": "BoxCollider", "fields": {"size": [size, size, size]}},
            {"type": "Box", "fields": {"fractures": _ref(at, "Pieces")}},
        ],
        "children": [
            {"name": "Model", "scale": [size, size, size], "components": _drawn("Wood")},
            {"name": "Pieces", "active": False, "children": slabs},
        ],
    }


def spikes(name, position, size, targets=("Player",), damage=1.0):
    """A zone that hurts what enters it, on the layers named."""
    return {"name": name, "layer": IGNORE_RAYCAST,
            "position": _r((position[0], position[1] + size[1] / 2, position[2])), "scale": _r(size),
            "components": [{"type": "BoxCollider", "fields": {"isTrigger": True}}] + _drawn("Spikes") + [
                {"type": "AreaDamage", "fields": {"damageAmount": damage, "targetLayers": list(targets)}}]}


def fire_jet(name, position, yaw, rate=12.0, at=""):
    """An emitter of damaging particles, its jet turned `yaw` degrees about the vertical."""
    return {"name": name, "position": _r(position), "rotation": [0.0, float(yaw), 0.0], "components": [
        {"type": "ParticleSystem", "fields": {
            "looping": True, "startLifetime": 1.0, "startSpeed": 10.0, "startSize": 0.4,
            "startColor": [1.0, 0.4, 0.1, 1.0], "rateOverTime": rate, "shape": CONE, "shapeAngle": 3.0,
            "shapeRadius": 0.1, "collisionEnabled": True, "collisionLifetimeLoss": 1.0}},
        {"type": "DamagingParticle", "fields": {"thisParticle": _ref(at, "#ParticleSystem"),
                                                "fxOnCollision": {"asset": HAZARDS + "HitBurst"}}},
    ]}
