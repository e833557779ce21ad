#!/usr/bin/env python3
"""Writes the sample samurai: the foot, sumo and kamikaze templates, their animator controller and the
bomb's explosion effect.

Run from anywhere: scripts/generate-samurai.py. The files it writes are committed. The level maps place
copies of these templates under their "Samurais" object (scripts/gen-maps).
"""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Resources")

CONTROLLER = "Animators/Samurai"
EXPLOSION = "Fx/Explosion"

LAYER_SAMURAI = "Samurai"
# What the detectors look for: the running character.
TARGETS = ["Player"]

# name, hit points, sumo, agent speed, body radius and height, attack range, kamikaze, detector kind
SAMURAI = [
    {"name": "Samurai", "baseHps": 1.0, "sumo": False, "speed": 4.0, "radius": 0.5, "height": 2.0,
     "attackRange": 2.5, "kamikaze": False, "detector": "radius", "color": [0.6, 0.1, 0.1, 1]},
    {"name": "Sumo", "baseHps": 3.0, "sumo": True, "speed": 2.5, "radius": 0.9, "height": 2.6,
     "attackRange": 3.0, "kamikaze": False, "detector": "spherecast", "color": [0.85, 0.7, 0.55, 1]},
    {"name": "Kamikaze", "baseHps": 1.0, "sumo": False, "speed": 5.0, "radius": 0.5, "height": 2.0,
     "attackRange": 12.0, "kamikaze": True, "detector": "radius", "color": [0.2, 0.2, 0.2, 1]},
]


def write(path, doc, extension=".json"):
    full = os.path.join(ROOT, path + extension)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def controller():
    parameters = [{"name": "Run", "type": "Bool", "default": False},
                  {"name": "Attack", "type": "Trigger"},
                  {"name": "Die", "type": "Trigger"}]
    states = [
        {"name": "Idle", "length": 1.5, "loop": True},
        {"name": "Run", "length": 0.7, "loop": True},
        {"name": "Attack", "length": 0.9, "loop": False},
        {"name": "Die", "length": 1.2, "loop": False},
    ]

    def cond(parameter, mode="If"):
        return {"parameter": parameter, "mode": mode}

    transitions = [
        # Death ends everything and stays.
        {"from": "Any", "to": "Die", "conditions": [cond("Die")], "duration": 0.1},
        {"from": "Idle", "to": "Run", "conditions": [cond("Run")], "duration": 0.1},
        {"from": "Run", "to": "Idle", "conditions": [cond("Run", "IfNot")], "duration": 0.1},
        # The AI asks for an attack every frame; one plays to its end before the next.
        {"from": "Idle", "to": "Attack", "conditions": [cond("Attack")], "duration": 0.05},
        {"from": "Run", "to": "Attack", "conditions": [cond("Attack")], "duration": 0.05},
        {"from": "Attack", "to": "Run", "conditions": [cond("Run")], "hasExitTime": True, "exitTime": 1.0,
         "duration": 0.1},
        {"from": "Attack", "to": "Idle", "conditions": [cond("Run", "IfNot")], "hasExitTime": True,
         "exitTime": 1.0, "duration": 0.1},
    ]
    write(CONTROLLER, {"parameters": parameters, "defaultState": "Idle", "states": states,
                       "transitions": transitions}, ".controller")


def explosion():
    # The kamikaze's blast: it reaches the runner at the distance at which the bomb goes off (7 from the
    # samurai) with room to spare, kills what it reaches and throws bodies.
    write(EXPLOSION, {"object": {"name": "Explosion", "components": [
        {"type": "ExplosionDamage", "fields": {"_force": 10.0, "_upForce": 5.0, "_radius": 9.0}},
        {"type": "ParticleSystem",
         "fields": {"playOnAwake": True, "looping": False, "duration": 1.0, "startLifetime": 0.8,
                    "rateOverTime": 0.0, "bursts": [{"time": 0.0, "count": 40}]}}]}})


def material(path, color):
    write(path, {"type": "Material", "fields": {"shader": "Standard",
                                                "colors": [{"name": "_Color", "value": color}]}})
    return {"asset": path}


def renderer(primitive, material_ref):
    return [{"type": "MeshFilter", "fields": {"primitive": primitive}},
            {"type": "MeshRenderer", "fields": {"materials": [material_ref]}}]


def mesh(name, primitive, position, scale, material_ref):
    return {"name": name, "position": position, "scale": scale, "components": renderer(primitive, material_ref)}


def detector(s):
    if s["detector"] == "radius":
        return {"type": "RadiusTargetDetector", "fields": {
            "targetedLayers": TARGETS, "aggroRadius": 15.0, "excludeSelf": True, "seeThroughWalls": True,
            "rayCastOrigin": {"ref": "Eye"}}}
    return {"type": "SphereCastTargetDetector", "fields": {
        "targetedLayers": TARGETS, "rayCastOrigin": {"ref": "Eye"}, "sphereCastRadius": 1.5,
        "sphereCastRange": 20.0}}


def samurai(s):
    height, radius = s["height"], s["radius"]
    cloth = material("Materials/Samurai/" + s["name"], s["color"])
    steel = material("Materials/Samurai/Steel", [0.8, 0.8, 0.85, 1])
    children = [
        mesh("BodyMesh", 3, [0, height / 2, 0], [radius * 2, height / 2, radius * 2], cloth),
        {"name": "Eye", "position": [0, height * 0.8, 0]},
        {"name": "AimPos", "position": [0, height * 0.6, 0]},
        # The blade: it hurts the runner like the body does (the samurai's tag), and goes off at death.
        {"name": "Katana", "tag": "Obstacle", "position": [radius + 0.2, height * 0.55, 0.6], "components": [
            {"type": "BoxCollider", "fields": {"size": [0.1, 0.1, 1.2]}}] + renderer(1, steel)},
    ]
    if s["kamikaze"]:
        children.append({"name": "Bomb", "position": [0, height * 0.6, -radius - 0.2], "scale": [0.6, 0.6, 0.6],
                         "components": renderer(2, material("Materials/Samurai/Bomb", [0.1, 0.1, 0.1, 1]))
            + [{"type": "Bomb", "fields": {"_explosionFx": {"asset": EXPLOSION}}}]})
    detector_type = "RadiusTargetDetector" if s["detector"] == "radius" else "SphereCastTargetDetector"
    doc = {"object": {
        "name": s["name"],
        "tag": "Obstacle",
        "layer": LAYER_SAMURAI,
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 1.0, "isKinematic": True}},
            {"type": "CapsuleCollider",
             "fields": {"center": [0, height / 2, 0], "radius": radius, "height": height}},
            {"type": "NavMeshAgent", "fields": {"speed": s["speed"], "acceleration": 12.0, "angularSpeed": 360.0,
                                                "stoppingDistance": 1.0, "radius": radius, "height": height}},
            {"type": "Animator", "fields": {"controller": {"asset": CONTROLLER}}},
            detector(s),
            {"type": "Samurai", "fields": {
                "itemFirstHit": None, "fractures": None, "baseHps": s["baseHps"],
                "targetDetector": {"ref": "#" + detector_type}, "aimPos": {"ref": "AimPos"},
                "weapons": [{"ref": "Katana#BoxCollider"}], "sumo": s["sumo"], "animSpeed": 1.0}},
            {"type": "AISamurai", "fields": {
                "navMeshAgent": {"ref": "#NavMeshAgent"}, "attackRange": s["attackRange"], "_stay": False,
                "_escapeRange": 50.0, "_isKamikaze": s["kamikaze"]}},
        ],
        "children": children,
    }}
    write("Samurai/" + s["name"], doc)


def main():
    controller()
    explosion()
    for s in SAMURAI:
        samurai(s)


if __name__ == "__main__":
    main()
