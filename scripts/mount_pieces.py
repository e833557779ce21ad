"""The mounts and cannons placed in the sample maps by scripts/gen-maps: copies of the templates that
scripts/gen-mounts writes under assets/Resources/Mounts.

References inside a template name paths from its root; a copy placed in a map is given the path of its
root there (`at`), and its references are rebased onto it.
"""

import json
import pathlib

MOUNTS_DIR = pathlib.Path(__file__).resolve().parent.parent / "assets" / "Resources" / "Mounts"


def _rebase(value, prefix):
    if isinstance(value, dict):
        if set(value) == {"ref"}:
            path, _, component = value["ref"].partition("#")
            full = prefix + ("/" + path if path else "")
            return {"ref": full + ("#" + component if component else "")}
        return {k: _rebase(v, prefix) for k, v in value.items()}
    if isinstance(value, list):
        return [_rebase(v, prefix) for v in value]
    return value


def placed(kind, name, position, at, yaw=0.0):
    """A copy of the template `kind` named `name` with its root at `position`, turned by `yaw` degrees."""
    template = json.loads((MOUNTS_DIR / (kind + ".json")).read_text())["object"]
    obj = _rebase(template, at)
    obj["name"] = name
    head = {k: obj[k] for k in ("name", "tag", "layer") if k in obj}
    head["position"] = [round(float(v), 3) for v in position]
    if yaw:
        head["rotation"] = [0.0, float(yaw), 0.0]
    head.update({k: v for k, v in obj.items() if k not in head})
    return head
