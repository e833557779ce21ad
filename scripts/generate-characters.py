#!/usr/bin/env python3
"""Writes the sample characters: templates, their animator controller, skins and materials.

Run from the repository root: scripts/generate-characters.py. The files it writes are committed.
"""

import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "Resources")

# nickname, id, isMan, voice pitch, run speed, skin colours (cloth, mask, belt) per skin
CHARACTERS = [
    {"nickname": "Ninja", "id": 0, "isMan": True, "pitch": 1.0, "runSpeed": 25.0, "skinTone": [0.93, 0.76, 0.6, 1],
     "skins": [
         ([0.1, 0.1, 0.12, 1], [0.15, 0.15, 0.18, 1], [0.8, 0.1, 0.1, 1]),
         ([0.1, 0.2, 0.5, 1], [0.1, 0.15, 0.4, 1], [0.9, 0.8, 0.2, 1]),
         ([0.9, 0.9, 0.9, 1], [0.85, 0.85, 0.85, 1], [0.2, 0.2, 0.2, 1]),
     ]},
    {"nickname": "Kunoichi", "id": 1, "isMan": False, "pitch": 1.2, "runSpeed": 25.0, "skinTone": [0.96, 0.8, 0.68, 1],
     "skins": [
         ([0.55, 0.05, 0.15, 1], [0.4, 0.05, 0.1, 1], [0.1, 0.1, 0.1, 1]),
         ([0.3, 0.1, 0.45, 1], [0.25, 0.08, 0.35, 1], [0.9, 0.9, 0.9, 1]),
         ([0.1, 0.4, 0.2, 1], [0.08, 0.3, 0.15, 1], [0.9, 0.6, 0.1, 1]),
     ]},
    {"nickname": "Ronin", "id": 2, "isMan": True, "pitch": 0.9, "runSpeed": 25.0, "skinTone": [0.85, 0.66, 0.5, 1],
     "skins": [
         ([0.35, 0.25, 0.15, 1], [0.3, 0.2, 0.12, 1], [0.1, 0.1, 0.1, 1]),
         ([0.2, 0.2, 0.25, 1], [0.15, 0.15, 0.2, 1], [0.7, 0.1, 0.1, 1]),
     ]},
    {"nickname": "Monk", "id": 3, "isMan": True, "pitch": 0.8, "runSpeed": 25.0, "skinTone": [0.9, 0.72, 0.55, 1],
     "skins": [
         ([0.95, 0.55, 0.1, 1], [0.9, 0.45, 0.05, 1], [0.5, 0.2, 0.05, 1]),
         ([0.6, 0.1, 0.1, 1], [0.5, 0.08, 0.08, 1], [0.95, 0.8, 0.3, 1]),
         ([0.85, 0.8, 0.6, 1], [0.7, 0.65, 0.5, 1], [0.3, 0.25, 0.2, 1]),
         ([0.15, 0.3, 0.45, 1], [0.1, 0.25, 0.4, 1], [0.9, 0.9, 0.9, 1]),
     ]},
]

# The two abilities of each character, by nickname (assets under Abilities/). The weapons bring the strikes
# and the throws; the characters bring every other kind between them.
ABILITIES = {
    "Ninja": ["Dash", "Jump"],
    "Kunoichi": ["SpeedBoost", "Shield"],
    "Ronin": ["DeltaPlane", "Clone"],
    "Monk": ["Fly", "Shield"],
}

# The nickname is the key of the character's name in the localisation tables.
NAMES = {
    "EN": {"Ninja": "Ninja", "Kunoichi": "Kunoichi", "Ronin": "Ronin", "Monk": "Monk"},
    "FR": {"Ninja": "Ninja", "Kunoichi": "Kunoichi", "Ronin": "Rônin", "Monk": "Moine"},
    "DE": {"Ninja": "Ninja", "Kunoichi": "Kunoichi", "Ronin": "Ronin", "Monk": "Mönch"},
}

CONTROLLER = "Animators/Character"


def write(path, doc, extension=".json"):
    full = os.path.join(ROOT, path + extension)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def material(path, color):
    write(path, {"type": "Material", "fields": {"shader": "Standard",
                                                "colors": [{"name": "_Color", "value": color}]}})
    return {"asset": path}


def controller():
    # The abilities' triggers: the glider opens and closes, the leap winds up, the flaps, the strikes, the throw.
    ability_triggers = ["OpenGlider", "CloseGlider", "Leap", "AttackAxe", "Throw"]
    triggers = ["Jump", "Slide", "Roll", "Win", "Fly", "AttackSword", "AttackSpear", "AttackYari"] + ability_triggers
    bools = ["Run", "WallRight", "WallLeft", "Ride"]
    parameters = [{"name": t, "type": "Trigger"} for t in triggers]
    parameters += [{"name": b, "type": "Bool", "default": False} for b in bools]
    steps = [{"time": 0.25, "function": "SoundFootstep"}, {"time": 0.75, "function": "SoundFootstep"}]
    states = [
        {"name": "Idle", "length": 1.5, "loop": True},
        {"name": "Run", "length": 0.6, "loop": True, "events": steps},
        {"name": "WallRunRight", "length": 0.6, "loop": True, "events": steps},
        {"name": "WallRunLeft", "length": 0.6, "loop": True, "events": steps},
        {"name": "Jump", "length": 0.8, "loop": False},
        {"name": "Slide", "length": 0.5, "loop": False},
        {"name": "Roll", "length": 0.8, "loop": False},
        {"name": "Win", "length": 1.2, "loop": True},
        # Sitting on a horse, for as long as "Ride" is set.
        {"name": "Ride", "length": 0.5, "loop": True},
        {"name": "Fly", "length": 0.4, "loop": False, "events": [{"time": 0.1, "function": "SoundJump"}]},
        {"name": "AttackSword", "length": 0.6, "loop": False, "events": [{"time": 0.3, "function": "SoundSword"}]},
        {"name": "AttackSpear", "length": 0.6, "loop": False,
         "events": [{"time": 0.3, "function": "SoundAttackSpear"}]},
        {"name": "AttackYari", "length": 0.6, "loop": False, "events": [{"time": 0.3, "function": "SoundYari"}]},
        {"name": "Glide", "length": 1.0, "loop": True},
        {"name": "Leap", "length": 0.35, "loop": False},
        {"name": "AttackAxe", "length": 0.6, "loop": False, "events": [{"time": 0.5, "function": "SoundSword"}]},
        {"name": "Throw", "length": 0.5, "loop": False},
    ]

    def cond(parameter, mode="If"):
        return {"parameter": parameter, "mode": mode}

    transitions = []
    # One-shot states, entered from anywhere by their trigger; "Win" stays.
    one_shots = ["Jump", "Slide", "Roll", "Fly", "AttackSword", "AttackSpear", "AttackYari", "Leap", "AttackAxe",
                 "Throw"]
    for t in ["Jump", "Slide", "Roll", "Win", "Fly", "AttackSword", "AttackSpear", "AttackYari", "Leap",
              "AttackAxe", "Throw"]:
        transitions.append({"from": "Any", "to": t, "conditions": [cond(t)], "duration": 0.1})
    # The glider is held open until it closes.
    transitions.append({"from": "Any", "to": "Glide", "conditions": [cond("OpenGlider")], "duration": 0.1})
    for to, mode in [("Run", "If"), ("Idle", "IfNot")]:
        transitions.append({"from": "Glide", "to": to, "conditions": [cond("CloseGlider"), cond("Run", mode)],
                            "duration": 0.1})
    for s in one_shots:
        transitions.append({"from": s, "to": "Run", "conditions": [cond("Run")], "hasExitTime": True,
                            "exitTime": 1.0, "duration": 0.1})
        transitions.append({"from": s, "to": "Idle", "conditions": [cond("Run", "IfNot")], "hasExitTime": True,
                            "exitTime": 1.0, "duration": 0.1})
    transitions += [
        {"from": "Idle", "to": "Run", "conditions": [cond("Run")], "duration": 0.1},
        {"from": "Run", "to": "Idle", "conditions": [cond("Run", "IfNot")], "duration": 0.1},
        {"from": "Run", "to": "WallRunRight", "conditions": [cond("WallRight")], "duration": 0.1},
        {"from": "Run", "to": "WallRunLeft", "conditions": [cond("WallLeft")], "duration": 0.1},
        {"from": "WallRunRight", "to": "Run", "conditions": [cond("WallRight", "IfNot")], "duration": 0.1},
        {"from": "WallRunLeft", "to": "Run", "conditions": [cond("WallLeft", "IfNot")], "duration": 0.1},
        {"from": "Any", "to": "Ride", "conditions": [cond("Ride")], "duration": 0.1, "canTransitionToSelf": False},
        {"from": "Ride", "to": "Idle", "conditions": [cond("Ride", "IfNot")], "duration": 0.1},
    ]
    write(CONTROLLER, {"parameters": parameters, "defaultState": "Idle", "states": states,
                       "transitions": transitions}, ".controller")


def rigidbody(kinematic):
    return {"type": "Rigidbody", "fields": {"mass": 1.0 if not kinematic else 0.2, "isKinematic": kinematic}}


def bone_capsule(radius, height, direction=1):
    return {"type": "CapsuleCollider", "enabled": False,
            "fields": {"center": [0, 0, 0], "radius": radius, "height": height, "direction": direction}}


def bone(name, position, radius, height, direction=1, children=()):
    return {"name": name, "position": position,
            "components": [rigidbody(True), bone_capsule(radius, height, direction)],
            "children": list(children)}


def character(c):
    name = c["nickname"]
    abilities = ABILITIES[name]
    skin_tone = material(f"Materials/{name}/SkinTone", c["skinTone"])
    skins = []
    for i, (cloth, mask, belt) in enumerate(c["skins"]):
        first = material(f"Materials/{name}/Skin{i}Cloth", cloth)
        second = material(f"Materials/{name}/Skin{i}Mask", mask)
        third = material(f"Materials/{name}/Skin{i}Belt", belt)
        write(f"Skins/{name}/Skin{i}", {"type": "Skin", "fields": {"first": first, "second": second,
                                                                    "third": third}})
        skins.append({"asset": f"Skins/{name}/Skin{i}"})
    first_cloth = {"asset": f"Materials/{name}/Skin0Cloth"}
    first_mask = {"asset": f"Materials/{name}/Skin0Mask"}
    first_belt = {"asset": f"Materials/{name}/Skin0Belt"}

    # The visible parts hang on the ragdoll's bones, so that they follow the ragdoll once it falls.
    body = {"name": "BodyMesh", "position": [0, -0.2, 0], "scale": [0.8, 0.8, 0.8], "components": [
        {"type": "MeshFilter", "fields": {"primitive": 3}},
        {"type": "MeshRenderer", "fields": {"materials": [first_cloth, first_belt]}}]}
    head = {"name": "HeadMesh", "scale": [0.45, 0.45, 0.45], "components": [
        {"type": "MeshFilter", "fields": {"primitive": 2}},
        {"type": "MeshRenderer", "fields": {"materials": [skin_tone, first_mask]}}]}
    # Bones whose capsules do not overlap, so the ragdoll falls apart calmly.
    ragdoll = {"name": "Ragdoll", "children": [
        bone("Hips", [0, 1.0, 0], 0.2, 0.4, children=[
            body,
            bone("Spine", [0, 0.47, 0], 0.2, 0.5, children=[
                bone("Head", [0, 0.5, 0], 0.2, 0.4, children=[head]),
                bone("LeftArm", [-0.5, 0.1, 0], 0.1, 0.5, direction=0),
                bone("RightArm", [0.5, 0.1, 0], 0.1, 0.5, direction=0, children=[
                    {"name": "HandPivot", "position": [0.3, 0, 0]}]),
                {"name": "BackPivot", "position": [0, 0, -0.35]},
            ]),
            bone("LeftLeg", [-0.15, -0.6, 0], 0.12, 0.8),
            bone("RightLeg", [0.15, -0.6, 0], 0.12, 0.8),
        ]),
    ]}
    body_renderer = {"ref": "Ragdoll/Hips/BodyMesh#MeshRenderer"}
    head_renderer = {"ref": "Ragdoll/Hips/Spine/Head/HeadMesh#MeshRenderer"}

    doc = {"object": {
        "name": name,
        "tag": "Player",
        # What the samurai's detectors look for.
        "layer": "Player",
        "components": [
            {"type": "Rigidbody", "fields": {"mass": 1.0, "constraints": 16 | 64}},
            # The main collider (the first collider on the object): the trigger area that meets the
            # level's zones.
            {"type": "CapsuleCollider",
             "fields": {"isTrigger": True, "center": [0, 1, 0], "radius": 0.5, "height": 2.0}},
            # What the character stands and runs on, and what hits obstacles; off in the ragdoll. Frictionless:
            # the run sets the speed, and a runner pressed against a wall face slides down it.
            {"type": "SphereCollider", "fields": {"center": [0, 0.5, 0], "radius": 0.5,
                                                  "material": {"asset": "PhysicMaterials/Frictionless"}}},
            {"type": "Animator", "fields": {"controller": {"asset": CONTROLLER}}},
            {"type": "AbilityHolder", "fields": {"ability": {"asset": "Abilities/" + abilities[0]}}},
            {"type": "AbilityHolder", "fields": {"ability": {"asset": "Abilities/" + abilities[1]}}},
            {"type": "Character", "fields": {
                "itemFirstHit": None, "fractures": None, "baseHps": 1.0,
                "_primaryAbility": {"ref": "#AbilityHolder:0"}, "_secondaryAbility": {"ref": "#AbilityHolder:1"},
                "ragdollRoot": {"ref": "Ragdoll/Hips"}, "nickname": name, "id": c["id"],
                "runSpeed": c["runSpeed"], "pitch": c["pitch"], "isMan": c["isMan"],
                "backPivot": {"ref": "Ragdoll/Hips/Spine/BackPivot"},
                "handPivot": {"ref": "Ragdoll/Hips/Spine/RightArm/HandPivot"},
                "_maxJumpDelayNotGrounded": 0.3}},
            {"type": "CharacterSkin", "fields": {
                "_skins": skins,
                "_materialInRendererPart1": [{"renderer": body_renderer, "materialIndex": 0}],
                "_materialInRendererPart2": [{"renderer": head_renderer, "materialIndex": 1}],
                "_materialInRendererPart3": [{"renderer": body_renderer, "materialIndex": 1}]}},
            {"type": "SoundCharacter", "fields": {}},
        ],
        "children": [ragdoll],
    }}
    write(f"Characters/{name}", doc)


def names():
    """Adds the characters' names to the languages' own tables, keeping every other key."""
    for code, names in NAMES.items():
        full = os.path.join(ROOT, "I18n", code + ".json")
        with open(full) as f:
            table = json.load(f)
        table.update(names)
        with open(full, "w") as f:
            json.dump(dict(sorted(table.items())), f, indent=2, ensure_ascii=False)
            f.write("\n")


def main():
    controller()
    for c in CHARACTERS:
        character(c)
    names()


if __name__ == "__main__":
    main()
