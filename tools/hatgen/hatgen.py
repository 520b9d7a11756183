#!/usr/bin/env python3
"""Builds the hat and glasses models out of primitives.

Every model is one template, data/resources/Hats/<Name>.json for a hat and
data/resources/Hats/Glasses/<Name>.json for glasses, named exactly as its
HatType or GlassesType value: a character's Hat loads the one it is asked to
wear. It also writes data/scenes/Wardrobe.json, a contact sheet of every model on the
rig (`evade --scene Wardrobe --screenshot sheet.png`), and data/scenes/Skins.json,
the player's skins side by side. The output is a pure function of this file, so regenerating gives the same
bytes (tests/tools checks that the checked-in files match).

Sizes follow the shared rig's head (data/resources/Rigs/Humanoid.json): a hat's
origin is the HatHolder, on top of the head, with the skull a sphere of radius
0.11 centred 0.10 below and the hair a 0.23 wide cap up to 0.025. Glasses sit at
eye level: their origin is 0.08 below the holder and 0.115 in front, the eyes
0.045 either side. +Z is where the face looks.

    python3 tools/hatgen/hatgen.py [--out data/resources/Hats] [--check]
"""
import argparse
import json
import math
import os
import sys

HATS = [
    "WitchHat", "ArmyHelmet", "Astronaut", "BachelorHat", "BaseballHat", "BeachHat", "BigHornedHelmet",
    "BikeHelmet", "CandleHat", "CaptainHat", "ChefHat", "CowboyHat2", "DetectiveHat", "DivingHelmet",
    "ExecutionerHat", "FanHat", "FBIHat", "FeatherHat", "FrenchHat", "GladiatorHelmet1", "GladiatorHelmet2",
    "GreatHelmet", "ConstrucionHat", "Helmet", "KettleHat", "Knight1", "Knight2", "LeatherCap", "MafiaHat",
    "MinerHat", "MongolianHat", "MorionHelmet", "NurseHat", "Paperbag", "PharaohHat", "PirateHat", "PoliceHat",
    "UncleSamHat", "RussianHat", "SafariHat", "ShamanHat", "JesterHat",
]
GLASSES = [
    "SpikeSunglasses", "WomenRoundSunglasses", "ThreeDGlasses", "AviatorSunglasses", "ButterflySunglasses",
    "CatEyeSunglasses", "ClubMasterSunglasses", "CyclistSunglasses", "DisguiseGlasses", "HeartSunglasses",
    "LadySunglasses", "OvalSunglasses", "PixelSunglasses", "RoundGlasses", "SafetyGoggles", "ShieldSunglasses",
    "ShutterShadeGlasses", "StarSunglasses", "SteampunkGoggles", "ThinCatEyeSunglasses", "VintageRoundSunglasses",
    "WayfarerSunglasses", "WillyWonkaGoggles",
]

# The player's skins (PlayerType, in order), for a sheet of the looks side by side.
SKINS = [
    "fbi_mavi", "spiderman", "johnwick", "joker", "wonder_woman", "batman", "billie", "cruella", "harley_quinn",
    "harry_potter", "kill_bill", "neo", "trump", "hitman",
]

HEAD_Y = -0.10     # skull centre below the holder
EYE_X = 0.045      # eyes either side of the nose


def r(v):
    """Rounded for stable, readable output."""
    return round(float(v), 4) + 0.0


class Model:
    def __init__(self):
        self.parts = []

    def add(self, mesh, pos, scale, color, rot=(0, 0, 0), unlit=False, emission=None):
        material = {"color": color}
        if unlit:
            material["unlit"] = True
        if emission:
            material["emission"] = emission
        part = {"name": "Shape_%d" % len(self.parts), "transform": {"position": [r(p) for p in pos]},
                "components": [{"type": "MeshRenderer", "mesh": mesh, "material": material,
                                "meshScale": [r(s) for s in scale]}]}
        if any(rot):
            part["transform"]["rotation"] = [r(a) for a in rot]
        self.parts.append(part)
        return self

    # Shapes by their real sizes: a cylinder and a cone by diameter and height
    # (the primitives are 2 and 1 tall), a box and a sphere by their extents.
    def box(self, pos, size, color, rot=(0, 0, 0), **kw):
        return self.add("Box", pos, size, color, rot, **kw)

    def ball(self, pos, size, color, rot=(0, 0, 0), **kw):
        return self.add("Sphere", pos, size, color, rot, **kw)

    def disc(self, pos, diameter, height, color, rot=(0, 0, 0), depth=None, **kw):
        return self.add("Cylinder", pos, (diameter, height / 2, depth if depth else diameter), color, rot, **kw)

    def cone(self, pos, diameter, height, color, rot=(0, 0, 0), **kw):
        return self.add("Cone", pos, (diameter, height, diameter), color, rot, **kw)

    def template(self, name, collider, mass):
        centre, size = collider
        return {
            "name": name,
            "tag": "Hat",
            "layer": "Accessory",
            "components": [
                {"type": "Rigidbody", "mass": mass, "isKinematic": True},
                {"type": "BoxCollider", "center": [r(c) for c in centre], "size": [r(s) for s in size]},
            ],
            "children": self.parts,
        }


def hair_cover(m, color, y=-0.01):
    """A band just larger than the rig's block of hair, so no hair shows through a crown."""
    return m.box((0, y, -0.01), (0.246, 0.08, 0.262), color)


def cap_dome(m, color, w=0.25, h=0.15, d=0.26, y=-0.03):
    """The half of a squashed sphere that shows above the head, over a band on the hair."""
    hair_cover(m, color)
    return m.ball((0, y + 0.02, -0.01), (max(w, 0.27), h, max(d, 0.29)), color)


# --- Hats -------------------------------------------------------------------------------------------

def hat_models():
    H = {}

    m = Model()
    hair_cover(m, "#2B1E38")
    m.disc((0, 0.0, 0), 0.44, 0.014, "#1C1424")
    m.cone((0, 0.005, -0.01), 0.24, 0.22, "#2B1E38", rot=(-8, 0, 0))
    m.cone((0, 0.2, -0.045), 0.12, 0.17, "#2B1E38", rot=(-28, 0, 0))
    m.disc((0, 0.025, -0.003), 0.236, 0.035, "#7D3CC8")
    m.box((0, 0.025, 0.118), (0.05, 0.04, 0.01), "#E8C23A")
    H["WitchHat"] = m

    m = Model()
    cap_dome(m, "#55652F", 0.27, 0.2, 0.29, -0.03)
    m.disc((0, -0.04, 0), 0.3, 0.02, "#46532A")
    m.box((0, 0.01, 0.0), (0.275, 0.012, 0.02), "#3B4523")
    m.box((0, -0.12, 0.0), (0.27, 0.14, 0.012), "#2E3520")
    H["ArmyHelmet"] = m

    m = Model()
    m.ball((0, HEAD_Y + 0.01, 0), (0.36, 0.36, 0.36), "#F4F4F4")
    m.ball((0, HEAD_Y, 0.1), (0.24, 0.17, 0.18), "#D9A426", emission="#3A2A00")
    m.disc((0, -0.29, 0), 0.34, 0.07, "#C9C9C9")
    m.box((0.17, -0.08, -0.02), (0.03, 0.08, 0.06), "#C0392B")
    m.box((0, -0.08, -0.17), (0.12, 0.14, 0.06), "#BDBDBD")
    H["Astronaut"] = m

    m = Model()
    hair_cover(m, "#151515")
    m.disc((0, 0.0, 0), 0.225, 0.07, "#151515")
    m.box((0, 0.04, 0), (0.32, 0.014, 0.32), "#1E1E1E", rot=(0, 45, 0))
    m.ball((0, 0.05, 0), (0.03, 0.02, 0.03), "#E3B52C")
    m.box((0.11, 0.047, 0.0), (0.11, 0.008, 0.008), "#E3B52C", rot=(0, 45, 0))
    m.box((0.15, -0.005, 0.04), (0.012, 0.1, 0.012), "#E3B52C")
    m.ball((0.15, -0.06, 0.04), (0.03, 0.04, 0.03), "#E3B52C")
    H["BachelorHat"] = m

    m = Model()
    cap_dome(m, "#C8242B", 0.245, 0.16, 0.25, -0.025)
    m.box((0, -0.022, 0.17), (0.18, 0.014, 0.14), "#A81C22", rot=(-8, 0, 0))
    m.ball((0, 0.055, 0), (0.025, 0.015, 0.025), "#A81C22")
    m.box((0, -0.002, 0.123), (0.07, 0.045, 0.01), "#FFFFFF", rot=(-25, 0, 0))
    H["BaseballHat"] = m

    m = Model()
    hair_cover(m, "#E3C47A")
    m.disc((0, -0.005, 0), 0.54, 0.012, "#EBD08E", rot=(-5, 0, 0))
    m.disc((0, 0.035, 0), 0.21, 0.08, "#E3C47A")
    m.ball((0, 0.075, 0), (0.21, 0.04, 0.21), "#E3C47A")
    m.disc((0, 0.015, 0), 0.215, 0.03, "#2A7FC9")
    m.ball((0.08, 0.02, 0.08), (0.06, 0.05, 0.02), "#F26DAA", rot=(0, 45, 0))
    H["BeachHat"] = m

    m = Model()
    cap_dome(m, "#8E949B", 0.26, 0.19, 0.27, -0.03)
    m.disc((0, -0.045, 0), 0.275, 0.03, "#6D5A3A")
    m.box((0, 0.03, 0), (0.02, 0.13, 0.27), "#6D5A3A")
    for s in (-1, 1):
        m.cone((s * 0.13, -0.005, 0), 0.07, 0.2, "#F2E8CF", rot=(0, 0, -s * 55))
        m.cone((s * 0.25, 0.11, 0), 0.045, 0.12, "#F2E8CF", rot=(0, 0, -s * 15))
    m.box((0, -0.1, 0.13), (0.025, 0.09, 0.02), "#8E949B")
    H["BigHornedHelmet"] = m

    m = Model()
    m.ball((0, -0.015, -0.01), (0.26, 0.16, 0.33), "#3DDC4A")
    for x in (-0.05, 0, 0.05):
        m.box((x, 0.06, -0.01), (0.018, 0.012, 0.22), "#1C1C1C")
    m.box((0, -0.03, 0.16), (0.14, 0.02, 0.05), "#1C1C1C", rot=(-15, 0, 0))
    m.box((0, -0.1, -0.16), (0.16, 0.05, 0.03), "#2B2B2B")
    H["BikeHelmet"] = m

    m = Model()
    m.disc((0, 0.0, 0), 0.2, 0.02, "#D6A832")
    m.disc((0, 0.012, 0), 0.08, 0.02, "#D6A832")
    m.disc((0, 0.1, 0), 0.07, 0.17, "#F7F1E3")
    m.box((0, 0.19, 0), (0.005, 0.02, 0.005), "#222222")
    m.ball((0, 0.225, 0), (0.045, 0.07, 0.045), "#FFB21E", unlit=True)
    m.ball((0, 0.218, 0), (0.022, 0.035, 0.022), "#FFF3A0", unlit=True)
    m.box((0.095, 0.005, 0.0), (0.04, 0.02, 0.02), "#D6A832")
    H["CandleHat"] = m

    m = Model()
    hair_cover(m, "#FFFFFF")
    m.disc((0, 0.01, 0), 0.24, 0.06, "#FFFFFF")
    m.ball((0, 0.055, -0.01), (0.29, 0.05, 0.3), "#FFFFFF")
    m.disc((0, -0.01, 0), 0.245, 0.03, "#151A2E")
    m.box((0, -0.025, 0.15), (0.2, 0.012, 0.09), "#111111", rot=(-12, 0, 0))
    m.ball((0, 0.025, 0.123), (0.05, 0.04, 0.015), "#E2B93B")
    m.box((0, 0.002, 0.125), (0.16, 0.008, 0.006), "#E2B93B")
    H["CaptainHat"] = m

    m = Model()
    hair_cover(m, "#FFFFFF")
    m.disc((0, 0.045, 0), 0.22, 0.1, "#FFFFFF")
    m.ball((0, 0.13, 0), (0.3, 0.17, 0.3), "#FAFAFA")
    for a in range(0, 360, 60):
        x, z = 0.1 * math.cos(math.radians(a)), 0.1 * math.sin(math.radians(a))
        m.ball((x, 0.15, z), (0.1, 0.12, 0.1), "#F2F2F2")
    m.disc((0, 0.0, 0), 0.225, 0.012, "#E6E6E6")
    H["ChefHat"] = m

    m = Model()
    hair_cover(m, "#9B6A38")
    m.disc((0, -0.005, 0.01), 0.3, 0.014, "#8A5A2B")
    for s in (-1, 1):
        m.box((s * 0.17, 0.025, 0.0), (0.09, 0.014, 0.36), "#8A5A2B", rot=(0, 0, s * 35))
    m.box((0, -0.003, 0.17), (0.2, 0.013, 0.06), "#8A5A2B", rot=(-10, 0, 0))
    m.box((0, -0.003, -0.17), (0.2, 0.013, 0.06), "#8A5A2B", rot=(10, 0, 0))
    m.disc((0, 0.06, 0), 0.2, 0.12, "#9B6A38", depth=0.23)
    m.box((0, 0.12, 0), (0.03, 0.02, 0.16), "#7A4E22")
    m.disc((0, 0.015, 0), 0.205, 0.025, "#3A2514", depth=0.235)
    H["CowboyHat2"] = m

    m = Model()
    cap_dome(m, "#8C7350", 0.25, 0.17, 0.27, -0.02)
    m.box((0, -0.03, 0.15), (0.13, 0.012, 0.07), "#7A6243", rot=(-15, 0, 0))
    m.box((0, -0.03, -0.15), (0.13, 0.012, 0.07), "#7A6243", rot=(15, 0, 0))
    for s in (-1, 1):
        m.box((s * 0.12, -0.06, 0), (0.012, 0.08, 0.08), "#7A6243", rot=(0, 0, s * 10))
    m.box((0, 0.066, 0), (0.06, 0.012, 0.03), "#5A4630")
    for x in (-0.06, 0, 0.06):
        m.box((x, 0.01, 0.0), (0.008, 0.12, 0.265), "#6B5536")
    H["DetectiveHat"] = m

    m = Model()
    m.ball((0, HEAD_Y + 0.01, 0), (0.36, 0.36, 0.36), "#C9943A")
    m.disc((0, HEAD_Y, 0.16), 0.17, 0.05, "#8C6424", rot=(90, 0, 0))
    m.disc((0, HEAD_Y, 0.185), 0.13, 0.01, "#2E4A5A", rot=(90, 0, 0))
    for s in (-1, 1):
        m.disc((s * 0.165, HEAD_Y, 0), 0.09, 0.04, "#8C6424", rot=(0, 0, 90))
    m.disc((0, -0.3, 0), 0.4, 0.06, "#A87A2E")
    for x in (-0.12, -0.04, 0.04, 0.12):
        m.ball((x, -0.29, 0.17), (0.025, 0.025, 0.025), "#5E4218")
    H["DivingHelmet"] = m

    m = Model()
    m.ball((0, HEAD_Y + 0.01, -0.005), (0.25, 0.28, 0.26), "#141414")
    m.cone((0, 0.0, -0.02), 0.2, 0.14, "#141414", rot=(-15, 0, 0))
    for s in (-1, 1):
        m.box((s * EYE_X, -0.08, 0.125), (0.035, 0.022, 0.01), "#D9D9D9")
    m.box((0, -0.25, 0), (0.3, 0.06, 0.2), "#141414")
    H["ExecutionerHat"] = m

    m = Model()
    cap_dome(m, "#2C7BE5", 0.245, 0.16, 0.25, -0.025)
    m.box((0, -0.022, 0.17), (0.17, 0.014, 0.12), "#1F5FB8")
    m.disc((0, 0.085, 0), 0.012, 0.06, "#DDDDDD")
    m.box((0, 0.118, 0), (0.22, 0.006, 0.04), "#E84C3D", rot=(8, 20, 0))
    m.box((0, 0.12, 0), (0.04, 0.006, 0.22), "#F1C40F", rot=(0, 20, 8))
    m.ball((0, 0.125, 0), (0.025, 0.02, 0.025), "#2ECC71")
    H["FanHat"] = m

    m = Model()
    cap_dome(m, "#141B33", 0.245, 0.16, 0.25, -0.025)
    m.box((0, -0.022, 0.17), (0.18, 0.014, 0.14), "#10162A", rot=(-8, 0, 0))
    m.box((0, 0.008, 0.116), (0.12, 0.055, 0.012), "#141B33", rot=(-25, 0, 0))
    y, z, t = 0.008, 0.124, (-25, 0, 0)
    gold = "#F5C518"
    # F
    m.box((-0.045, y, z), (0.008, 0.04, 0.004), gold, rot=t)
    m.box((-0.035, y + 0.017, z + 0.008), (0.024, 0.007, 0.004), gold, rot=t)
    m.box((-0.037, y + 0.002, z + 0.001), (0.018, 0.007, 0.004), gold, rot=t)
    # B
    m.box((-0.008, y, z), (0.008, 0.04, 0.004), gold, rot=t)
    for dy in (0.017, 0.0, -0.017):
        m.box((0.002, y + dy, z + dy * 0.45), (0.02, 0.007, 0.004), gold, rot=t)
    m.box((0.012, y + 0.008, z + 0.004), (0.007, 0.018, 0.004), gold, rot=t)
    m.box((0.012, y - 0.009, z - 0.004), (0.007, 0.018, 0.004), gold, rot=t)
    # I
    m.box((0.04, y, z), (0.008, 0.04, 0.004), gold, rot=t)
    H["FBIHat"] = m

    m = Model()
    hair_cover(m, "#388E3C")
    m.disc((0, 0.0, 0), 0.36, 0.014, "#2E7D32", rot=(-6, 0, 0))
    m.cone((0, 0.0, 0), 0.22, 0.16, "#388E3C", rot=(-10, 0, 0))
    m.disc((0, 0.015, 0), 0.215, 0.025, "#8D6E63")
    m.ball((0.11, 0.12, -0.08), (0.04, 0.3, 0.07), "#E53935", rot=(-35, 0, -20))
    m.box((0.11, 0.12, -0.08), (0.006, 0.28, 0.006), "#FFFFFF", rot=(-35, 0, -20))
    H["FeatherHat"] = m

    m = Model()
    m.ball((0.02, 0.0, -0.01), (0.31, 0.08, 0.3), "#1F2A44", rot=(0, 0, -10))
    m.disc((0, -0.02, 0), 0.235, 0.03, "#1A2338")
    m.disc((0.02, 0.045, 0), 0.015, 0.03, "#1A2338")
    H["FrenchHat"] = m

    def gladiator(m, metal, crest):
        m.ball((0, HEAD_Y + 0.02, -0.005), (0.27, 0.3, 0.28), metal)
        m.disc((0, -0.04, 0), 0.34, 0.02, metal, rot=(-5, 0, 0))
        m.box((0, -0.1, 0.135), (0.16, 0.1, 0.012), "#1A1A1A")
        for x in (-0.05, -0.025, 0, 0.025, 0.05):
            m.box((x, -0.1, 0.142), (0.008, 0.1, 0.006), metal)
        for y in (-0.075, -0.125):
            m.box((0, y, 0.142), (0.16, 0.008, 0.006), metal)
        return m

    m = gladiator(Model(), "#B8862F", "#C62828")
    m.box((0, 0.07, 0), (0.025, 0.05, 0.22), "#B8862F")
    for i in range(7):
        z = -0.12 + i * 0.04
        h = 0.1 + 0.03 * math.sin(i / 6 * math.pi)
        m.box((0, 0.09 + h / 2, z), (0.035, h, 0.04), "#C62828")
    H["GladiatorHelmet1"] = m

    m = gladiator(Model(), "#A7ADB4", "#1565C0")
    m.disc((0, -0.045, 0), 0.42, 0.012, "#A7ADB4")
    m.ball((0, 0.07, 0), (0.05, 0.09, 0.05), "#A7ADB4")
    for a in (-40, -20, 0, 20, 40):
        m.ball((0.0, 0.17, 0.0), (0.03, 0.2, 0.03), "#1565C0", rot=(0, 0, a))
    H["GladiatorHelmet2"] = m

    m = Model()
    m.disc((0, HEAD_Y + 0.01, 0), 0.28, 0.3, "#9EA4AA")
    m.disc((0, 0.06, 0), 0.282, 0.01, "#7F858B")
    m.box((0, -0.08, 0.14), (0.2, 0.018, 0.01), "#111111")
    m.box((0, -0.1, 0.141), (0.018, 0.16, 0.01), "#8A6D1F")
    m.box((0, -0.045, 0.141), (0.2, 0.014, 0.01), "#8A6D1F")
    for x in (-0.06, -0.03, 0.03, 0.06):
        for y in (-0.16, -0.185):
            m.box((x, y, 0.141), (0.012, 0.012, 0.01), "#111111")
    H["GreatHelmet"] = m

    m = Model()
    cap_dome(m, "#FFC107", 0.26, 0.19, 0.27, -0.03)
    m.disc((0, -0.04, 0.015), 0.31, 0.014, "#FFB300", depth=0.34)
    m.box((0, 0.035, 0), (0.04, 0.06, 0.25), "#FFB300")
    m.box((0, -0.005, 0.13), (0.06, 0.03, 0.008), "#FFFFFF", rot=(-35, 0, 0))
    H["ConstrucionHat"] = m

    m = Model()
    m.ball((0, HEAD_Y + 0.015, -0.005), (0.31, 0.32, 0.32), "#D32F2F")
    m.ball((0, -0.085, 0.1), (0.22, 0.1, 0.15), "#1A1A1A")
    m.box((0, 0.01, -0.01), (0.05, 0.012, 0.3), "#FFFFFF")
    m.box((0, -0.23, 0.08), (0.2, 0.05, 0.12), "#B71C1C")
    H["Helmet"] = m

    m = Model()
    cap_dome(m, "#9AA0A6", 0.24, 0.2, 0.25, -0.02)
    m.cone((0, -0.08, 0), 0.42, 0.08, "#8A9096")
    m.box((0, 0.075, 0), (0.02, 0.02, 0.2), "#7A8086")
    H["KettleHat"] = m

    def knight(m, plume, trim, slit_t):
        m.ball((0, HEAD_Y + 0.02, -0.005), (0.27, 0.3, 0.28), "#B0B6BC")
        m.cone((0, -0.1, 0.11), 0.14, 0.08, "#C0C6CC", rot=(90, 0, 0))
        m.box((0, -0.065, 0.145), (0.17, 0.016, 0.015), "#121212")
        if slit_t:
            m.box((0, -0.11, 0.148), (0.016, 0.08, 0.015), "#121212")
        else:
            m.box((0, -0.095, 0.147), (0.13, 0.012, 0.015), "#121212")
        m.box((0, 0.05, -0.005), (0.02, 0.012, 0.27), trim)
        m.disc((0, -0.26, 0), 0.3, 0.04, "#9AA0A6")
        m.disc((0, 0.07, 0), 0.02, 0.04, trim)
        for a in (-25, 0, 25):
            m.ball((0, 0.14, -0.07), (0.05, 0.2, 0.07), plume, rot=(-40 + a / 2, 0, a))
        return m

    H["Knight1"] = knight(Model(), "#1E88E5", "#B0B6BC", False)
    H["Knight2"] = knight(Model(), "#D32F2F", "#E0B13A", True)

    m = Model()
    m.ball((0, HEAD_Y + 0.03, -0.01), (0.255, 0.27, 0.27), "#7B4A2A")
    for s in (-1, 1):
        m.box((s * 0.115, -0.17, 0.01), (0.03, 0.12, 0.08), "#7B4A2A")
        m.disc((s * 0.05, 0.0, 0.11), 0.07, 0.03, "#3A2E26", rot=(70, 0, 0))
        m.disc((s * 0.05, 0.002, 0.118), 0.05, 0.02, "#8FD3F4", rot=(70, 0, 0))
    m.box((0, 0.0, 0.105), (0.05, 0.014, 0.01), "#3A2E26", rot=(-20, 0, 0))
    m.box((0, -0.01, 0.0), (0.26, 0.018, 0.24), "#5E3A20")
    H["LeatherCap"] = m

    m = Model()
    hair_cover(m, "#202020")
    m.disc((0, -0.005, 0), 0.34, 0.014, "#1A1A1A", rot=(-6, 0, 0), depth=0.36)
    m.disc((0, 0.055, 0), 0.2, 0.11, "#202020", depth=0.23)
    m.box((0, 0.112, 0), (0.03, 0.012, 0.15), "#141414")
    m.disc((0, 0.018, 0), 0.205, 0.03, "#F2F2F2", depth=0.235)
    H["MafiaHat"] = m

    m = Model()
    cap_dome(m, "#F57C00", 0.26, 0.19, 0.27, -0.03)
    m.disc((0, -0.04, 0.01), 0.3, 0.014, "#EF6C00")
    m.disc((0, 0.0, 0.14), 0.075, 0.05, "#424242", rot=(80, 0, 0))
    m.disc((0, 0.002, 0.166), 0.058, 0.01, "#FFF59D", rot=(80, 0, 0), unlit=True)
    m.box((0, -0.02, 0.0), (0.265, 0.025, 0.265), "#212121")
    H["MinerHat"] = m

    m = Model()
    hair_cover(m, "#6D4C30")
    m.disc((0, -0.01, 0), 0.29, 0.07, "#6D4C30")
    m.ball((0, 0.03, 0), (0.22, 0.17, 0.22), "#C62828")
    for a in range(0, 360, 45):
        x, z = 0.145 * math.cos(math.radians(a)), 0.145 * math.sin(math.radians(a))
        m.ball((x, -0.01, z), (0.05, 0.08, 0.05), "#5D4030")
    m.ball((0, 0.12, 0), (0.035, 0.035, 0.035), "#E0B13A")
    m.box((0, 0.16, 0), (0.01, 0.05, 0.01), "#C62828")
    H["MongolianHat"] = m

    m = Model()
    cap_dome(m, "#A7ADB4", 0.24, 0.24, 0.27, -0.03)
    m.ball((0, 0.09, 0), (0.025, 0.09, 0.24), "#A7ADB4")
    for s in (-1, 1):
        m.box((0, 0.0, s * 0.19), (0.2, 0.014, 0.15), "#9AA0A6", rot=(s * -25, 0, 0))
    m.disc((0, -0.04, 0), 0.3, 0.02, "#9AA0A6")
    m.ball((0, 0.14, -0.13), (0.03, 0.06, 0.03), "#D32F2F")
    H["MorionHelmet"] = m

    m = Model()
    m.box((0, 0.01, 0.05), (0.2, 0.07, 0.08), "#FFFFFF", rot=(-15, 0, 0))
    m.box((0, 0.01, 0.095), (0.05, 0.014, 0.006), "#E53935", rot=(-15, 0, 0))
    m.box((0, 0.01, 0.095), (0.014, 0.05, 0.006), "#E53935", rot=(-15, 0, 0))
    m.box((0, -0.015, 0.0), (0.23, 0.012, 0.2), "#F5F5F5")
    H["NurseHat"] = m

    m = Model()
    m.box((0, HEAD_Y + 0.02, 0), (0.28, 0.34, 0.27), "#B8895A")
    m.box((0, 0.075, 0), (0.29, 0.03, 0.28), "#A67A4C")
    for s in (-1, 1):
        m.ball((s * EYE_X, -0.08, 0.136), (0.04, 0.04, 0.01), "#1A1A1A")
    m.box((0, -0.15, 0.136), (0.08, 0.02, 0.006), "#1A1A1A")
    m.box((0, 0.02, 0.136), (0.2, 0.005, 0.004), "#8E6A44")
    H["Paperbag"] = m

    m = Model()
    m.box((0, -0.01, -0.01), (0.25, 0.06, 0.26), "#1E4FA3")
    for i, y in enumerate((-0.06, -0.11, -0.16, -0.21, -0.26)):
        c = "#E2B23A" if i % 2 == 0 else "#1E4FA3"
        for s in (-1, 1):
            m.box((s * 0.135, y, 0.0), (0.04, 0.05, 0.12 + i * 0.012), c, rot=(0, 0, s * 6))
    m.box((0, 0.0, 0.115), (0.23, 0.04, 0.012), "#E2B23A")
    m.box((0, 0.045, 0.115), (0.03, 0.06, 0.02), "#E2B23A")
    m.ball((0, 0.08, 0.12), (0.035, 0.03, 0.03), "#E2B23A")
    m.box((0, -0.18, -0.12), (0.18, 0.2, 0.03), "#1E4FA3")
    H["PharaohHat"] = m

    m = Model()
    hair_cover(m, "#141414")
    m.disc((0, 0.03, 0), 0.22, 0.08, "#141414")
    for a in (0, 120, 240):
        x, z = 0.1 * math.sin(math.radians(a)), 0.1 * math.cos(math.radians(a))
        m.box((x, 0.04, z), (0.3, 0.07, 0.025), "#1C1C1C", rot=(0, a + 90, 0))
        m.box((x * 1.12, 0.077, z * 1.12), (0.3, 0.008, 0.027), "#E2B23A", rot=(0, a + 90, 0))
    m.ball((0, 0.045, 0.135), (0.045, 0.045, 0.01), "#F5F5F5")
    m.box((0, 0.015, 0.136), (0.06, 0.01, 0.006), "#F5F5F5", rot=(0, 0, 30))
    m.box((0, 0.015, 0.136), (0.06, 0.01, 0.006), "#F5F5F5", rot=(0, 0, -30))
    H["PirateHat"] = m

    m = Model()
    hair_cover(m, "#1A237E")
    m.disc((0, 0.01, 0), 0.24, 0.06, "#1A237E")
    m.ball((0, 0.05, -0.01), (0.29, 0.05, 0.3), "#1A237E")
    m.disc((0, -0.01, 0), 0.245, 0.03, "#111111")
    m.box((0, -0.025, 0.15), (0.2, 0.012, 0.09), "#111111", rot=(-12, 0, 0))
    m.box((0, 0.03, 0.124), (0.045, 0.05, 0.012), "#D8D8D8")
    m.box((0, 0.03, 0.124), (0.045, 0.05, 0.012), "#D8D8D8", rot=(0, 0, 45))
    H["PoliceHat"] = m

    m = Model()
    hair_cover(m, "#FAFAFA")
    m.disc((0, 0.0, 0), 0.36, 0.014, "#1F3A93")
    for i in range(6):
        m.disc((0, 0.025 + i * 0.04, 0), 0.19, 0.04, "#D32F2F" if i % 2 == 0 else "#FAFAFA")
    m.disc((0, 0.035, 0), 0.195, 0.05, "#1F3A93")
    for a in range(-60, 61, 30):
        x, z = 0.098 * math.sin(math.radians(a)), 0.098 * math.cos(math.radians(a))
        m.ball((x, 0.035, z), (0.02, 0.02, 0.01), "#FFFFFF", rot=(0, a, 0))
    m.disc((0, 0.27, 0), 0.19, 0.01, "#FAFAFA")
    H["UncleSamHat"] = m

    m = Model()
    m.box((0, 0.01, 0), (0.27, 0.13, 0.27), "#6B5846")
    m.ball((0, 0.06, 0), (0.26, 0.08, 0.26), "#6B5846")
    m.box((0, -0.01, 0.13), (0.28, 0.09, 0.04), "#8A7560")
    for s in (-1, 1):
        m.box((s * 0.135, -0.1, 0.0), (0.04, 0.14, 0.12), "#8A7560")
    m.ball((0, -0.01, 0.152), (0.035, 0.035, 0.01), "#D32F2F")
    H["RussianHat"] = m

    m = Model()
    m.ball((0, -0.01, 0), (0.29, 0.2, 0.32), "#D7C49E")
    m.disc((0, -0.04, 0), 0.38, 0.014, "#CDB890", rot=(-4, 0, 0), depth=0.42)
    m.disc((0, -0.015, 0), 0.27, 0.03, "#6D5A3A", depth=0.3)
    m.ball((0, 0.085, 0), (0.035, 0.02, 0.035), "#CDB890")
    H["SafariHat"] = m

    m = Model()
    hair_cover(m, "#5D4037")
    m.disc((0, -0.01, 0), 0.25, 0.05, "#5D4037")
    colours = ("#E53935", "#FDD835", "#43A047", "#1E88E5", "#FFFFFF", "#E53935", "#FDD835")
    for i, a in enumerate(range(-90, 91, 30)):
        x, z = 0.11 * math.sin(math.radians(a)), 0.11 * math.cos(math.radians(a))
        m.ball((x, 0.09, z * 0.9 - 0.02), (0.035, 0.22, 0.012), colours[i], rot=(-15, a, -a * 0.3))
    for s in (-1, 1):
        m.cone((s * 0.11, 0.02, -0.02), 0.04, 0.16, "#3E2723", rot=(0, 0, -s * 35))
        m.box((s * 0.12, -0.08, 0.08), (0.012, 0.12, 0.012), "#8D6E63")
        m.ball((s * 0.12, -0.15, 0.08), (0.025, 0.025, 0.025), "#FF7043")
    H["ShamanHat"] = m

    m = Model()
    hair_cover(m, "#F5C518")
    m.disc((0, -0.015, 0), 0.25, 0.04, "#F5C518")
    cs = (("#C62828", (0, 0, 58), (-0.1, 0.05)), ("#2E7D32", (0, 0, 0), (0.0, 0.14)), ("#C62828", (0, 0, -58), (0.1, 0.05)))
    for c, rot, (x, y) in cs:
        m.cone((0, -0.01, 0), 0.16, 0.2, c, rot=rot)
    for x, y in ((-0.19, 0.11), (0.0, 0.21), (0.19, 0.11)):
        m.ball((x, y, 0), (0.045, 0.045, 0.045), "#F5C518")
    for a in range(0, 360, 45):
        x, z = 0.125 * math.cos(math.radians(a)), 0.125 * math.sin(math.radians(a))
        m.cone((x, -0.02, z), 0.05, 0.05, "#2E7D32" if a % 90 else "#C62828", rot=(180, 0, 0))
    H["JesterHat"] = m
    return H


# --- Glasses ----------------------------------------------------------------------------------------

def lens_pair(m, diameter, color, frame=None, frame_extra=0.012, height=None, y=0.0, x=EYE_X, rot_z=0):
    """Two round lenses on discs facing forward, the frame a slightly larger disc behind."""
    h = height if height else diameter
    for s in (-1, 1):
        if frame:
            m.disc((s * x, y, 0.0), diameter + frame_extra, 0.008, frame, rot=(90, 0, s * rot_z),
                   depth=h + frame_extra)
        m.disc((s * x, y, 0.006), diameter, 0.006, color, rot=(90, 0, s * rot_z), depth=h)
    return m


def temples(m, color, y=0.0, x=0.1):
    for s in (-1, 1):
        m.box((s * x, y, -0.06), (0.006, 0.008, 0.13), color)
    return m


def bridge(m, color, y=0.0, w=0.025):
    return m.box((0, y, 0.003), (w, 0.008, 0.006), color)


def glasses_models():
    G = {}

    m = lens_pair(Model(), 0.06, "#111111", "#2A2A2A")
    for s in (-1, 1):
        for a in range(0, 360, 45):
            x, y = s * EYE_X + 0.042 * math.cos(math.radians(a)), 0.042 * math.sin(math.radians(a))
            m.cone((x, y, 0.0), 0.016, 0.03, "#C0C0C0", rot=(0, 0, a - 90))
    bridge(m, "#2A2A2A"); temples(m, "#2A2A2A", x=0.085)
    G["SpikeSunglasses"] = m

    m = lens_pair(Model(), 0.075, "#5D3A1A", "#D4AF37", x=0.05)
    bridge(m, "#D4AF37", 0.01); temples(m, "#D4AF37", x=0.09)
    G["WomenRoundSunglasses"] = m

    m = Model()
    m.box((0, 0.0, 0.0), (0.18, 0.05, 0.008), "#FAFAFA")
    m.box((-EYE_X, 0.0, 0.006), (0.06, 0.035, 0.006), "#E53935")
    m.box((EYE_X, 0.0, 0.006), (0.06, 0.035, 0.006), "#00B8D4")
    temples(m, "#FAFAFA", x=0.09)
    G["ThreeDGlasses"] = m

    m = Model()
    for s in (-1, 1):
        m.ball((s * 0.047, -0.004, 0.0), (0.066, 0.056, 0.01), "#C9A227", rot=(0, 0, s * 12))
        m.ball((s * 0.047, -0.004, 0.004), (0.058, 0.048, 0.01), "#2E4D3A", rot=(0, 0, s * 12))
    bridge(m, "#C9A227", 0.015, 0.03); bridge(m, "#C9A227", 0.0, 0.02); temples(m, "#C9A227", x=0.085)
    G["AviatorSunglasses"] = m

    m = Model()
    for s in (-1, 1):
        m.ball((s * 0.05, 0.008, 0.0), (0.075, 0.05, 0.01), "#8E24AA", rot=(0, 0, s * -30))
        m.ball((s * 0.04, -0.022, 0.0), (0.05, 0.035, 0.01), "#8E24AA", rot=(0, 0, s * 30))
        m.ball((s * 0.05, 0.008, 0.005), (0.065, 0.04, 0.01), "#F06292", rot=(0, 0, s * -30))
        m.ball((s * 0.04, -0.022, 0.005), (0.04, 0.026, 0.01), "#F06292", rot=(0, 0, s * 30))
    bridge(m, "#8E24AA"); temples(m, "#8E24AA", x=0.085)
    G["ButterflySunglasses"] = m

    m = lens_pair(Model(), 0.06, "#1A1A1A", "#111111", height=0.042)
    for s in (-1, 1):
        m.cone((s * 0.078, 0.018, 0.0), 0.03, 0.035, "#111111", rot=(0, 0, -s * 60))
    bridge(m, "#111111"); temples(m, "#111111", x=0.088)
    G["CatEyeSunglasses"] = m

    m = lens_pair(Model(), 0.06, "#2E5E3A", "#C9A227", frame_extra=0.006, height=0.048)
    for s in (-1, 1):
        m.box((s * EYE_X, 0.02, 0.008), (0.068, 0.016, 0.008), "#161616")
    bridge(m, "#C9A227", 0.012); temples(m, "#161616", 0.018, x=0.085)
    G["ClubMasterSunglasses"] = m

    m = Model()
    m.box((0, 0.004, 0.004), (0.17, 0.04, 0.008), "#1565C0")
    m.box((0, 0.004, 0.009), (0.16, 0.03, 0.004), "#42A5F5")
    m.box((0, 0.028, 0.002), (0.17, 0.01, 0.01), "#EEEEEE")
    for s in (-1, 1):
        m.box((s * 0.093, 0.004, -0.03), (0.01, 0.03, 0.06), "#1565C0", rot=(0, s * -25, 0))
    temples(m, "#EEEEEE", x=0.1)
    G["CyclistSunglasses"] = m

    m = lens_pair(Model(), 0.055, "#CFE8F5", "#111111", frame_extra=0.014)
    bridge(m, "#111111"); temples(m, "#111111", x=0.085)
    for s in (-1, 1):
        m.box((s * EYE_X, 0.04, 0.005), (0.06, 0.014, 0.01), "#111111", rot=(0, 0, s * -10))
    m.ball((0, -0.03, 0.025), (0.04, 0.055, 0.05), "#E8A07A")
    m.ball((0, -0.065, 0.018), (0.1, 0.022, 0.025), "#1E1410")
    G["DisguiseGlasses"] = m

    m = Model()
    for s in (-1, 1):
        cx = s * 0.05
        for dx in (-0.014, 0.014):
            m.ball((cx + dx, 0.008, 0.0), (0.038, 0.038, 0.01), "#E53935")
        m.box((cx, -0.01, 0.0), (0.036, 0.036, 0.01), "#E53935", rot=(0, 0, 45))
    bridge(m, "#B71C1C", 0.008); temples(m, "#B71C1C", x=0.09)
    G["HeartSunglasses"] = m

    m = Model()
    for s in (-1, 1):
        m.box((s * 0.05, 0.0, 0.0), (0.08, 0.065, 0.008), "#111111")
        m.box((s * 0.05, 0.0, 0.005), (0.07, 0.055, 0.006), "#4A2F2A")
        m.ball((s * 0.088, 0.028, 0.006), (0.012, 0.012, 0.008), "#D4AF37")
    bridge(m, "#111111", 0.01); temples(m, "#D4AF37", x=0.092)
    G["LadySunglasses"] = m

    m = lens_pair(Model(), 0.055, "#263238", "#455A64", height=0.032, frame_extra=0.008)
    bridge(m, "#455A64"); temples(m, "#455A64", x=0.08)
    G["OvalSunglasses"] = m

    m = Model()
    px = 0.012
    m.box((0, 0.018, 0.0), (0.17, px, 0.01), "#000000")
    for s in (-1, 1):
        m.box((s * 0.045, 0.0, 0.0), (0.06, 0.024, 0.01), "#000000")
        m.box((s * 0.045 + 0.006, -0.018, 0.0), (0.036, px, 0.01), "#000000")
        m.box((s * 0.045 - 0.012, 0.006, 0.006), (px, px, 0.006), "#FFFFFF")
        m.box((s * 0.045 - 0.0, -0.006, 0.006), (px, px, 0.006), "#FFFFFF")
    temples(m, "#000000", 0.018, x=0.085)
    G["PixelSunglasses"] = m

    m = lens_pair(Model(), 0.058, "#D6EEF8", "#222222", frame_extra=0.007)
    bridge(m, "#222222", 0.004); temples(m, "#222222", x=0.082)
    G["RoundGlasses"] = m

    m = Model()
    m.box((0, 0.0, 0.0), (0.18, 0.06, 0.02), "#FF8F00")
    m.box((0, 0.0, 0.011), (0.165, 0.045, 0.006), "#E3F2FD")
    m.box((0, 0.0, 0.008), (0.008, 0.05, 0.01), "#FF8F00")
    for s in (-1, 1):
        m.box((s * 0.1, 0.0, -0.06), (0.008, 0.025, 0.13), "#212121")
    G["SafetyGoggles"] = m

    m = Model()
    m.ball((0, 0.002, 0.0), (0.18, 0.058, 0.014), "#B0BEC5")
    m.ball((0, 0.002, 0.006), (0.17, 0.05, 0.008), "#37474F")
    m.box((0, 0.032, 0.002), (0.15, 0.008, 0.012), "#B0BEC5")
    temples(m, "#B0BEC5", x=0.09)
    G["ShieldSunglasses"] = m

    m = Model()
    for s in (-1, 1):
        m.box((s * EYE_X, 0.0, 0.0), (0.07, 0.05, 0.006), "#76FF03")
        for y in (-0.018, -0.006, 0.006, 0.018):
            m.box((s * EYE_X, y, 0.006), (0.066, 0.005, 0.01), "#64DD17")
    for s in (-1, 1):
        m.box((s * EYE_X, 0.0, 0.003), (0.064, 0.044, 0.004), "#1B1B1B")
    bridge(m, "#76FF03"); temples(m, "#76FF03", x=0.085)
    G["ShutterShadeGlasses"] = m

    m = Model()
    for s in (-1, 1):
        cx = s * 0.05
        m.ball((cx, 0.0, 0.004), (0.03, 0.03, 0.01), "#FFD600")
        for a in range(90, 450, 72):
            x, y = cx + 0.02 * math.cos(math.radians(a)), 0.02 * math.sin(math.radians(a))
            m.cone((x, y, 0.0), 0.03, 0.028, "#FFD600", rot=(0, 0, a - 90))
    bridge(m, "#F57F17"); temples(m, "#F57F17", x=0.09)
    G["StarSunglasses"] = m

    m = Model()
    for s in (-1, 1):
        m.disc((s * 0.047, 0.0, 0.01), 0.055, 0.03, "#B08D57", rot=(90, 0, 0))
        m.disc((s * 0.047, 0.0, 0.027), 0.062, 0.01, "#7A5C2E", rot=(90, 0, 0))
        m.disc((s * 0.047, 0.0, 0.033), 0.045, 0.005, "#3E6B5A", rot=(90, 0, 0))
        m.ball((s * 0.047 + s * 0.028, 0.018, 0.02), (0.012, 0.012, 0.012), "#7A5C2E")
        m.box((s * 0.1, 0.0, -0.06), (0.008, 0.025, 0.13), "#4E342E")
    bridge(m, "#7A5C2E", 0.0, 0.02)
    G["SteampunkGoggles"] = m

    m = lens_pair(Model(), 0.058, "#3E2723", "#6D4C41", height=0.03, frame_extra=0.006)
    for s in (-1, 1):
        m.cone((s * 0.078, 0.012, 0.0), 0.016, 0.03, "#6D4C41", rot=(0, 0, -s * 65))
    bridge(m, "#6D4C41"); temples(m, "#6D4C41", x=0.085)
    G["ThinCatEyeSunglasses"] = m

    m = lens_pair(Model(), 0.045, "#1B1B1B", "#B8860B", x=0.042, frame_extra=0.01)
    bridge(m, "#B8860B", 0.004, 0.04); temples(m, "#B8860B", x=0.075)
    G["VintageRoundSunglasses"] = m

    m = Model()
    for s in (-1, 1):
        m.box((s * 0.047, 0.004, 0.0), (0.07, 0.05, 0.01), "#101010", rot=(0, 0, s * 4))
        m.box((s * 0.047, 0.001, 0.006), (0.056, 0.036, 0.006), "#2F3B35", rot=(0, 0, s * 4))
        m.box((s * 0.084, 0.022, 0.004), (0.012, 0.012, 0.01), "#C0C0C0")
    bridge(m, "#101010", 0.01); temples(m, "#101010", 0.016, x=0.088)
    G["WayfarerSunglasses"] = m

    m = Model()
    for s in (-1, 1):
        m.disc((s * 0.05, 0.0, 0.01), 0.085, 0.03, "#6A1B9A", rot=(90, 0, 0))
        m.disc((s * 0.05, 0.0, 0.026), 0.065, 0.008, "#FFB300", rot=(90, 0, 0))
        m.disc((s * 0.05, 0.0, 0.03), 0.05, 0.005, "#263238", rot=(90, 0, 0))
    m.box((0, 0.0, 0.0), (0.24, 0.03, 0.01), "#4A148C")
    for s in (-1, 1):
        m.box((s * 0.12, 0.0, -0.06), (0.01, 0.03, 0.13), "#4A148C")
    G["WillyWonkaGoggles"] = m
    return G


# --- Output -----------------------------------------------------------------------------------------

def bounds(model):
    """A box around the parts' centres and half their largest size: a collider for the fall."""
    lo, hi = [1e9] * 3, [-1e9] * 3
    for part in model.parts:
        p = part["transform"]["position"]
        s = part["components"][0]["meshScale"]
        mesh = part["components"][0]["mesh"]
        ext = [s[0], s[1] * (2 if mesh == "Cylinder" else 1), s[2]]
        half = max(ext) / 2 if part["transform"].get("rotation") else None
        for i in range(3):
            e = half if half is not None else ext[i] / 2
            lo[i], hi[i] = min(lo[i], p[i] - e), max(hi[i], p[i] + e)
    centre = [(a + b) / 2 for a, b in zip(lo, hi)]
    size = [max(b - a, 0.02) for a, b in zip(lo, hi)]
    return centre, size


def wardrobe(items, cols, cell=0.5, fov=12.0, name="Wardrobe", look_y=1.5):
    """A contact sheet: one rig per model, in rows from the top left, hats first.

    Lower rows stand nearer the camera, so their heads hide the bodies of the
    rows above; the far, narrow camera keeps every cell the same size.
    """
    rows = (len(items) + cols - 1) // cols
    half_h = rows * cell / 2
    dist = half_h / math.tan(math.radians(fov / 2)) * 1.3
    objects = [
        {"name": "Main Camera", "tag": "MainCamera",
         "transform": {"position": [0.0, r(look_y), r(dist)], "rotation": [0, 180, 0]},
         "components": [{"type": "Camera", "fieldOfView": fov, "farClipPlane": r(dist * 2)}]},
        {"name": "Directional Light", "transform": {"rotation": [35, 200, 0]},
         "components": [{"type": "Light", "lightType": "Directional", "color": "#FFF4E0", "intensity": 1.1}]},
    ]
    for i, (kind, item) in enumerate(items):
        row, col = divmod(i, cols)
        x = (col - (cols - 1) / 2) * cell * 1.0
        y = (rows - 1) / 2 * cell - row * cell
        children = [{"name": item if kind == "skin" else "fbi_mavi", "components": [{"type": "HumanoidSkin"}]}]
        if kind != "skin":
            hat = {"type": "Hat", "AttachToHead": True, "ModelsFolder": "Hats"}
            hat["CurrentHatType" if kind == "hat" else "CurrentGlassesType"] = item
            children.append({"name": "Accessories", "components": [hat]})
        objects.append({
            "name": item,
            "transform": {"position": [r(-x), r(y), r(row * 0.7)], "rotation": [0, 20, 0]},
            "components": [{"type": "HumanoidRig"}],
            "children": children,
        })
    return {"name": name, "objects": objects}


def outputs(out):
    files = {}
    hats, glasses = hat_models(), glasses_models()
    missing = [n for n in HATS if n not in hats] + [n for n in GLASSES if n not in glasses]
    if missing:
        sys.exit("hatgen: no model for " + ", ".join(missing))
    for name in HATS:
        files[os.path.join(out, name + ".json")] = hats[name].template(name, bounds(hats[name]), 0.2)
    for name in GLASSES:
        files[os.path.join(out, "Glasses", name + ".json")] = glasses[name].template(name, bounds(glasses[name]), 0.05)
    items = [("hat", n) for n in HATS] + [("glasses", n) for n in GLASSES]
    scenes = os.path.join(out, "..", "..", "scenes")
    files[os.path.normpath(os.path.join(scenes, "Wardrobe.json"))] = wardrobe(items, 6)
    # Whole figures, a row apart, the camera on the middle of the bodies.
    files[os.path.normpath(os.path.join(scenes, "Skins.json"))] = wardrobe([("skin", n) for n in SKINS], 3,
                                                                           cell=2.0, fov=20.0, name="Skins", look_y=0.9)
    return {path: json.dumps(t, indent=1) + "\n" for path, t in files.items()}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(os.path.dirname(__file__), "..", "..", "data", "resources", "Hats"))
    ap.add_argument("--check", action="store_true", help="only compare with the files on disk")
    args = ap.parse_args()
    stale = []
    for path, text in sorted(outputs(os.path.normpath(args.out)).items()):
        old = open(path).read() if os.path.exists(path) else None
        if old == text:
            continue
        stale.append(path)
        if not args.check:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
    if args.check and stale:
        sys.exit("hatgen: out of date: " + ", ".join(stale))
    print("hatgen: %d models and the wardrobe %s" % (len(HATS) + len(GLASSES), "checked" if args.check else "written"))


if __name__ == "__main__":
    main()
