#!/usr/bin/env python3
"""Writes data/resources/Weapons/<Name>.json: each weapon the store shows, as a
model of boxes (barrel along +Z, up +Y, the grip under the origin), in metres.
Edit the recipes here and run it again (python3 tools/weaponsgen/weaponsgen.py)."""
import json
import os

METAL = "#363A41"
STEEL = "#575D66"
WOOD = "#8A5A32"
POLY = "#3C4A3A"
CHROME = "#A7ADB5"


def part(size, at, color=METAL, tilt=0.0):
    """A box of `size` (x, y, z) centred at `at`, tilted `tilt` degrees about X."""
    return {"size": size, "at": at, "color": color, "tilt": tilt}


def pistol(slide=METAL, grip=METAL, length=0.26):
    return [part((0.04, 0.06, length), (0, 0.04, length / 2 - 0.05), slide),
            part((0.034, 0.035, length * 0.8), (0, 0.0, length * 0.4 - 0.05), STEEL),
            part((0.036, 0.17, 0.07), (0, -0.085, -0.015), grip, tilt=-14),
            part((0.012, 0.04, 0.05), (0, -0.03, 0.05), STEEL)]


def rifle(receiver, barrel, handguard, magazine, stock, mag_tilt=0.0, extra=()):
    return [part((0.05, 0.075, 0.3), (0, 0, 0.05), receiver),
            part((0.022, 0.022, barrel), (0, 0.01, 0.2 + barrel / 2), METAL),
            part((0.048, 0.055, 0.2), (0, 0.0, 0.3), handguard),
            part((0.032, 0.17, 0.065), (0, -0.11, 0.12), magazine, tilt=mag_tilt),
            part((0.034, 0.12, 0.05), (0, -0.08, -0.06), METAL, tilt=-16),
            part((0.042, 0.09, 0.26), (0, -0.01, -0.22), stock)] + list(extra)


WEAPONS = {
    "DesertEagle": pistol(CHROME, METAL, 0.22),
    "Revolver": [part((0.026, 0.03, 0.2), (0, 0.04, 0.12), CHROME),
                 part((0.05, 0.06, 0.07), (0, 0.025, 0.0), STEEL),
                 part((0.034, 0.045, 0.08), (0, 0.0, -0.05), CHROME),
                 part((0.036, 0.14, 0.055), (0, -0.08, -0.08), WOOD, tilt=-18),
                 part((0.012, 0.035, 0.045), (0, -0.03, 0.0), STEEL)],
    "Uzi": [part((0.05, 0.08, 0.26), (0, 0.01, 0.05)),
            part((0.022, 0.022, 0.07), (0, 0.015, 0.215), STEEL),
            part((0.034, 0.24, 0.05), (0, -0.13, 0.04), METAL),
            part((0.02, 0.02, 0.2), (0, 0.035, -0.17), STEEL),
            part((0.02, 0.07, 0.02), (0, 0.0, -0.26), STEEL)],
    "Shotgun": [part((0.05, 0.07, 0.18), (0, 0, 0.0)),
                part((0.03, 0.03, 0.62), (0, 0.02, 0.4), METAL),
                part((0.044, 0.045, 0.2), (0, -0.025, 0.3), WOOD),
                part((0.034, 0.11, 0.05), (0, -0.07, -0.06), WOOD, tilt=-20),
                part((0.044, 0.1, 0.3), (0, -0.035, -0.24), WOOD, tilt=6)],
    "AK47": rifle(METAL, 0.26, WOOD, METAL, WOOD, mag_tilt=22),
    "M4A1": rifle(METAL, 0.28, POLY, METAL, METAL,
                  extra=[part((0.02, 0.03, 0.16), (0, 0.055, 0.04), STEEL)]),
}


def template(name, parts):
    children = []
    for i, p in enumerate(parts):
        t = {"position": [round(v, 4) for v in p["at"]]}
        if p["tilt"]:
            t["rotation"] = [p["tilt"], 0.0, 0.0]
        children.append({"name": "Part_%d" % i, "transform": t, "components": [
            {"type": "MeshRenderer", "mesh": "Box", "material": {"color": p["color"]}, "meshScale": list(p["size"])}]})
    return {"name": name, "components": [], "children": children}


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "resources", "Weapons")
    os.makedirs(root, exist_ok=True)
    for name, parts in WEAPONS.items():
        with open(os.path.join(root, name + ".json"), "w") as f:
            json.dump(template(name, parts), f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
