"""The market (the older store's one screen, used when the new store is off): the
start screen's entry with its new-item mark, and View_Market with its character
preview, three tabs of item buttons and the random skin unlock.

The preview is drawn from the game's own models, seen from the front: the rig's
shapes in each skin's colours (data/resources/Rigs/Humanoid.json and Looks.json)
and every hat's parts (data/resources/Hats/<Name>.json). The item buttons show
copies of these drawings, so what a button shows is what the character wears.
screensgen.py places these parts and binds them to the screen manager."""
import json
import math
import os

_NAMES = ("BLUE", "BOTTOM", "CENTER", "GOLD", "GREEN", "GREY", "ORANGE", "PANEL", "RED", "STRETCH", "TOP", "TOP_LEFT",
          "WHITE", "ad_badge", "backdrop", "button", "image", "label", "level_panel", "obj", "rect", "text", "view")


def use(module):
    globals().update({n: getattr(module, n) for n in _NAMES})


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
INK = "#141B33"
TILE = "#3B4B7D"
M = "market"

# The PlayerType and HatType names, in their enumerations' order.
SKINS = ["fbi_mavi", "spiderman", "johnwick", "joker", "wonder_woman", "batman", "billie", "cruella", "harley_quinn",
         "harry_potter", "kill_bill", "neo", "trump", "hitman"]
# The market's weapons: the game's weapon list, in its order.
WEAPONS = ["DesertEagle", "M4A1", "AK47", "DoubleUzi", "Arrow", "Shotgun", "DoubleDeagle", "Famas", "Revolver", "Akrep",
           "Revolver2", "SMG", "Revolver3", "AR01", "SciFiRevolver"]
# The built-in hat list (UserPrefs::defaultHats): one button for no hat and one per entry.
DEFAULT_HATS = ["UncleSamHat", "PharaohHat", "CowboyHat2", "Paperbag", "FeatherHat", "WitchHat", "Astronaut", "FrenchHat",
                "ArmyHelmet", "BachelorHat", "BaseballHat", "BigHornedHelmet", "BikeHelmet", "CandleHat", "CaptainHat",
                "FBIHat", "MafiaHat", "PirateHat", "JesterHat"]
HAT_HOLDER_Y = 0.2   # above the head bone (Hat::kHatHolderOffset)


def _load(path):
    with open(os.path.join(ROOT, path)) as f:
        return json.load(f)


# --- seen from the front ------------------------------------------------------------------------
# A shape is (x, y, w, h, z, colour, sprite, rotation) in metres, x to the viewer's right
# (the character faces the viewer, so its left is on the right), y up, z towards the viewer.

def _look(name, looks):
    look = looks.get(name, {})
    colours, extras = {}, []
    if "base" in look:
        colours, extras = _look(look["base"], looks)
    colours = dict(colours, **look.get("colors", {}))
    return colours, extras + look.get("extras", [])


def _rig_shapes(skin):
    rig = _load("data/resources/Rigs/Humanoid.json")
    colours, extras = _look(skin, _load("data/resources/Rigs/Looks.json")["looks"])
    bones = {}
    for b in rig["bones"]:
        p = b["position"]
        base = bones[b["parent"]] if b.get("parent") else (0, 0, 0)
        bones[b["name"]] = (base[0] + p[0], base[1] + p[1], base[2] + p[2])
    out = []

    def add(bone, s):
        c = s.get("center", [0, 0, 0])
        x, y, z = (bones[bone][i] + c[i] for i in range(3))
        colour = s.get("color") or colours.get(s.get("part"), "#888888")
        kind = s.get("type", "box")
        if kind == "sphere":
            w = h = 2 * s["radius"]
            sprite = "Circle"
        elif kind == "capsule":
            w, h = 2 * s["radius"], max(s["height"], 2 * s["radius"])
            sprite = "Pill"
        else:
            w, h = s["size"][0], s["size"][1]
            z += s["size"][2] / 2   # a box's front face decides what covers what
            sprite = None
        out.append((-x, y, w, h, z, colour, sprite, 0))

    for b in rig["bones"]:
        for s in b.get("shapes", []):
            add(b["name"], s)
    for e in extras:
        add(e["bone"], e)
    return out, bones["Head"][1] + HAT_HOLDER_Y


def _rotate(v, rot):
    """Euler degrees, z first, then x, then y (as the engine composes them)."""
    x, y, z = v
    rx, ry, rz = (math.radians(a) for a in rot)
    x, y = x * math.cos(rz) - y * math.sin(rz), x * math.sin(rz) + y * math.cos(rz)
    y, z = y * math.cos(rx) - z * math.sin(rx), y * math.sin(rx) + z * math.cos(rx)
    x, z = x * math.cos(ry) + z * math.sin(ry), -x * math.sin(ry) + z * math.cos(ry)
    return x, y, z


def _hat_shapes(name):
    out = []
    for part in _load("data/resources/Hats/%s.json" % name).get("children", []):
        t = part.get("transform", {})
        px, py, pz = t.get("position", [0, 0, 0])
        rot = t.get("rotation", [0, 0, 0])
        mr = part["components"][0]
        sx, sy, sz = mr["meshScale"]
        mesh, colour = mr["mesh"], mr["material"]["color"]
        if mesh == "Cylinder":
            sy *= 2   # the primitive is two units tall
        if abs(rot[0]) < 1e-6 and abs(rot[1]) < 1e-6:
            # Turned in the picture's plane only: the rectangle turns with it.
            if mesh == "Cone":
                for i in range(3):   # a cone as three steps narrowing upwards
                    out.append((-px, py - sy / 2 + sy * (i + 0.5) / 3, sx * (3 - i) / 3, sy / 3, pz, colour, None, 0))
                continue
            sprite = "Circle" if mesh == "Sphere" else None
            out.append((-px, py, sx, sy, pz + sz / 2, colour, sprite, -rot[2]))
            continue
        corners = [_rotate((ax * sx / 2, ay * sy / 2, az * sz / 2), rot) for ax in (-1, 1) for ay in (-1, 1)
                   for az in (-1, 1)]
        xs, ys = [c[0] for c in corners], [c[1] for c in corners]
        w, h = max(xs) - min(xs), max(ys) - min(ys)
        if mesh == "Cone":
            w *= 0.6
        out.append((-px, py, w, h, pz + max(c[2] for c in corners), colour, "Circle" if mesh == "Sphere" else None, 0))
    return out


def _drawing(name, shapes, scale, size, origin_y, active=True, id=None):
    """The shapes as interface rectangles in a box of `size`, back ones first; the
    shapes' y = 0 sits `origin_y` above the box's bottom."""
    children = []
    for i, (x, y, w, h, z, colour, sprite, rot) in enumerate(sorted(shapes, key=lambda s: s[4])):
        c = [rect(([0.5, 0], [0.5, 0]), (round(x * scale, 1), round(origin_y + y * scale, 1)),
                  (max(1.0, round(w * scale, 1)), max(1.0, round(h * scale, 1)))), image(colour, sprite)]
        children.append(obj("S%d" % i, c, rotation=rot if rot else None))
    return obj(name, [rect(CENTER, (0, 0), size)], children, active=active, id=id)


# --- the preview --------------------------------------------------------------------------------
PREVIEW_SCALE = 200.0            # interface units per metre
PREVIEW_SIZE = (560, 460)
SKIN_HEIGHT = 20                 # the preview's place on the skins tab: the whole figure
HAT_HEIGHT = -110                # on the hats tab: the head and its hat in the middle
FIGURE_ORIGIN = 20               # the feet above the figure's box bottom
HAT_BOX, HAT_ORIGIN = 160, 50    # a hat's drawing, and its origin above the box bottom
HAT_TILE_SCALE = 1.4


def preview():
    figures, hats = [], []
    holder_y = 0
    for skin in SKINS:
        shapes, holder_y = _rig_shapes(skin)
        figures.append(_drawing(skin, shapes, PREVIEW_SCALE, PREVIEW_SIZE, FIGURE_ORIGIN, active=False,
                                id=M + "Skin_" + skin))
    for hat in sorted(HAT_DRAWINGS):
        hats.append(_drawing(hat, _hat_shapes(hat), PREVIEW_SCALE, (HAT_BOX, HAT_BOX), HAT_ORIGIN, active=False,
                             id=M + "Hat_" + hat))
    # The holder's point (where a hat's origin sits) on the figure's head.
    at = FIGURE_ORIGIN + holder_y * PREVIEW_SCALE + HAT_BOX / 2 - HAT_ORIGIN
    hat_parent = obj("HatHolder", [rect(([0.5, 0], [0.5, 0]), (0, round(at, 1)), (HAT_BOX, HAT_BOX))],
                     hats, id=M + "HatHolder")
    figure = obj("PlayerOnUI", [rect(TOP, (0, SKIN_HEIGHT), PREVIEW_SIZE, pivot=(0.5, 1)),
                                {"type": "Hat", "id": M + "PreviewHat", "HatParent": M + "HatHolder"}],
                 figures + [hat_parent], id=M + "PlayerOnUI")
    return obj("Preview", [rect(TOP, (0, -150), (900, 440), pivot=(0.5, 1)), image("#FFFFFF14", "Rounded"),
                           {"type": "RectMask"}], [
        obj("Floor", [rect(BOTTOM, (0, 30), (420, 44)), image("#00000040", "Pill")]),
        figure,
    ])


def _hat_list():
    """Every hat a list can name: the HatType names (but None) that have a model."""
    folder = os.path.join(ROOT, "data", "resources", "Hats")
    return {f[:-5] for f in os.listdir(folder) if f.endswith(".json")}


HAT_DRAWINGS = _hat_list()


# --- the item buttons ---------------------------------------------------------------------------
TILE_W, TILE_H = 184, 184
COLUMNS = 5


def _padlock():
    """A padlock in the corner: the shackle behind the body."""
    return obj("Padlock", [rect(([1, 1], [1, 1]), (-32, -40), (44, 62))], [
        obj("Shackle", [rect(TOP, (0, 0), (30, 40), pivot=(0.5, 1)), image(GOLD, "Pill")], [
            obj("Hole", [rect(STRETCH, (0, -6), (-14, -14)), image("#161C33", "Pill")]),
        ]),
        obj("Body", [rect(BOTTOM, (0, 0), (44, 38), pivot=(0.5, 0)), image(GOLD, "Rounded")]),
    ])


def item_button(kind, index, name, x, y, size=(TILE_W, TILE_H), frame=False, caption=None, icon=None):
    """One item: the selection ring (its first child), the highlight frame, its face,
    the drawing, the lock over a locked item and the video badge."""
    id = "%s%s%d" % (M, kind, index)
    w, h = size
    children = [
        obj("SelectedImage", [rect(STRETCH, (0, 0), (14, 14)), image(GREEN, "Rounded")], active=False),
    ]
    if frame:
        children.append(obj("RandomizeFrame", [rect(STRETCH, (0, 0), (22, 22)), image(GOLD, "Rounded")],
                            active=False, id=id + "Frame"))
    children += [
        obj("Face", [rect(STRETCH), image(TILE, "Rounded")]),
        obj("Item", [rect(STRETCH)], [icon] if icon else [], id=id + "Image"),
    ]
    children += [
        obj("Unlocked", [rect(STRETCH)], active=False, id=id + "Unlocked"),
        obj("Locked", [rect(STRETCH), image("#05070F73", "Rounded")], [_padlock()], active=False, id=id + "Locked"),
        obj("Video", [rect(([0, 1], [0, 1]), (8, -8), (70, 44), pivot=(0, 1)), image(GOLD, "Pill")], [
            obj("Play", [rect(STRETCH), label("\u25B6", 26, INK)]),
        ], active=False, id=id + "Video"),
    ]
    if caption is not None:
        # Over the lock: a locked item's name still reads.
        children.append(obj("Name", [rect(BOTTOM, (0, 8), (w - 12, 52)), label(caption, 24, WHITE)]))
    fields = {"type": "MarketButton", "id": id + "Behaviour", "ButtonType": kind, "ItemName": name,
              "ItemImage": id + "Image", "ObjectLocked": id + "Locked", "ObjectUnlocked": id + "Unlocked",
              "VideoButton": id + "Video", "OwnershipType": "Locked"}
    if frame:
        fields["RandomizeCerceve"] = id + "Frame"
    return obj(name or "%s%d" % (kind, index), [rect(TOP, (x, y), size, pivot=(0.5, 1)), image("#00000000", "Rounded", raycast=True),
                                {"type": "Button"}, fields], children, id=id)


def grid(kind, names, top, size=(TILE_W, TILE_H), **kw):
    pitch_x, pitch_y = size[0] + 12, size[1] + 14
    out = []
    for i, name in enumerate(names):
        col, row = i % COLUMNS, i // COLUMNS
        x = (col - (COLUMNS - 1) / 2) * pitch_x
        out.append(item_button(kind, i, name, round(x), top - row * pitch_y, size, **kw))
    return out


def _display_name(name):
    out = ""
    for i, c in enumerate(name):
        if i > 0 and c.isupper() and name[i - 1].islower():
            out += " "
        out += c.upper()
    return out


def _gun(name):
    """A weapon's icon: barrel, body and grip, in the weapon's own tint."""
    tint = ["#B8C0D9", "#8FA3C8", "#C8A27A", "#9FC8A0", "#D6B36A", "#C88F8F"][sum(map(ord, name)) % 6]
    return obj("Gun", [rect(CENTER, (-14, 28), (92, 40)), image(tint, "Rounded")], [
        obj("Barrel", [rect(([1, 0.5], [1, 0.5]), (22, 6), (46, 14)), image(tint)]),
        obj("Grip", [rect(([0, 0], [0, 0]), (24, -18), (22, 42)), image(tint, "Rounded")]),
    ])


def tab(name, caption, message, x, notif, active_id):
    return obj(name, [rect(TOP, (x, -610), (290, 100), pivot=(0.5, 1)), image("#FFFFFF1A", "Pill", raycast=True),
                      {"type": "Button", "onClick": [{"target": M, "message": message}]},
                      {"type": "MarketNotificationUI", "id": M + notif + "Notif", "NotifType": notif,
                       "ExclamationMark": M + notif + "Mark"}], [
        obj("Active", [rect(STRETCH), image(GOLD, "Pill")], active=False, id=active_id),
        obj("Caption", [rect(STRETCH), label(caption, 38, WHITE)]),
        _exclamation(M + notif + "Mark"),
    ])


def _exclamation(id):
    return obj("New", [rect(([1, 1], [1, 1]), (-6, -2), (48, 48), pivot=(0.5, 0.5)), image(RED, "Circle")], [
        obj("Mark", [rect(STRETCH), label("!", 34, WHITE)]),
    ], active=False, id=id)


def market_content():
    """The market's items: the preview, the tabs and the three grids of buttons."""
    content_top = -730
    skins = [item_button("Skin", i, "", round((i % COLUMNS - 2) * 196), -(i // COLUMNS) * 264, (184, 250), frame=True)
             for i in range(9)]
    # A skin button shows the whole figure, small.
    for b in skins:
        for c in b["children"]:
            if c["name"] == "Item":
                c["transform"] = {"scale": [0.5, 0.5, 1]}
                c["components"][0] = rect(CENTER, (0, 0), (0, 0))
    randomize = button("RandomizeButton", "UNLOCK RANDOM", "Randomize_Skin", GREEN, BOTTOM, (0, 20), (620, 130),
                       font=48, target=M, button_id=M + "RandomizeButton", extra=[ad_badge()])
    randomize["components"][0]["pivot"] = [0.5, 0]
    skins_main = obj("Skins_Main", [rect(STRETCH)], [obj("Grid", [rect(TOP, (0, 0), (1000, 560), pivot=(0.5, 1))],
                                                         skins), randomize], id=M + "SkinsMain")
    hats = grid("Hat", ["None"] + [""] * len(DEFAULT_HATS), 0)
    for b in hats[1:]:
        for c in b["children"]:
            if c["name"] == "Item":
                c["transform"] = {"scale": [HAT_TILE_SCALE, HAT_TILE_SCALE, 1]}
    hats_main = obj("Hats_Main", [rect(STRETCH)], [obj("Grid", [rect(TOP, (0, 0), (1000, 800), pivot=(0.5, 1))], hats)],
                    active=False, id=M + "HatsMain")
    # The no-hat button: a crossed-out circle.
    hats[0]["children"][2]["children"] = [
        obj("NoHat", [rect(CENTER, (0, 0), (90, 90)), image("#FFFFFF33", "Circle")], [
            obj("Bar", [rect(CENTER, (0, 0), (100, 12)), image(RED, "Pill")], rotation=45),
        ])]
    weapons = [item_button("Weapon", i, name, round((i % COLUMNS - 2) * 196), -(i // COLUMNS) * 214, (TILE_W, 200),
                           caption=_display_name(name), icon=_gun(name)) for i, name in enumerate(WEAPONS)]
    weapons_main = obj("Weapons_Main", [rect(STRETCH)], [obj("Grid", [rect(TOP, (0, 0), (1000, 660), pivot=(0.5, 1))],
                                                             weapons)], active=False, id=M + "WeaponsMain")
    content = obj("Content", [rect(TOP, (0, content_top), (1000, 800), pivot=(0.5, 1))],
                  [skins_main, hats_main, weapons_main])
    fields = {
        "type": "MarketContent", "PlayerOnUI": M + "PlayerOnUI", "PlayerUIHat": M + "PreviewHat",
        "PlayerUISkins": [M + "Skin_" + s for s in SKINS],
        "MarketPlayerSkins": ["%sSkin%dBehaviour" % (M, i) for i in range(9)],
        "MarketPlayerHats": ["%sHat%dBehaviour" % (M, i) for i in range(len(DEFAULT_HATS) + 1)],
        "MarketPlayerWeapons": ["%sWeapon%dBehaviour" % (M, i) for i in range(len(WEAPONS))],
        "Skins": [M + "Skin_" + s for s in SKINS], "Hats": [M + "Hat_" + h for h in sorted(HAT_DRAWINGS)],
        "SkinNotif": M + "SkinNotif", "HatNotif": M + "HatNotif", "WeaponNotif": M + "WeaponNotif",
        "Skins_Main": M + "SkinsMain", "Hats_Main": M + "HatsMain", "Weapons_Main": M + "WeaponsMain",
        "Tab_Skins_Active": M + "TabSkins", "Tab_Hats_Active": M + "TabHats", "Tab_Weapons_Active": M + "TabWeapons",
        "Button_Randomize": M + "RandomizeButton",
    }
    return obj("MarketContent", [rect(STRETCH), fields], [
        preview(),
        tab("SkinsTab", "SKINS", "ActivateSkins", -300, "Skin", M + "TabSkins"),
        tab("HatsTab", "HATS", "ActivateHats", 0, "Hat", M + "TabHats"),
        tab("WeaponsTab", "WEAPONS", "ActivateWeapons", 300, "Weapon", M + "TabWeapons"),
        content,
    ], id=M)


CONTENT = "UI/Market"


def market_view():
    """The market's view in the screens: its frame, title and way back. Its items and
    preview are a template of their own (market_content), placed the first time
    the market opens."""
    back = button("Back", "BACK", "CloseMarket", BLUE, BOTTOM, (0, 40), (420, 120), font=50)
    back["components"][0]["pivot"] = [0.5, 0]
    manager = {"type": "MarketManager", "Content": CONTENT, "ContentParent": M + "Card",
               "PlayerOnUI_Skin_Height": SKIN_HEIGHT, "PlayerOnUI_Hat_Height": HAT_HEIGHT,
               "GeneralNotif": M + "GeneralNotif"}
    # Nearly opaque: the start screen's words behind would read through a glass panel.
    panel = obj("Card", [rect(CENTER, (0, -60), (1040, 1720)), level_panel("#141B33FA")], [
        text("Title", "MARKET", 70, TOP, (0, -50), (700, 90), color=GOLD),
        back,
    ], id=M + "Card")
    return view("View_Market", [backdrop(), panel], M + "Shell", components=[manager])


def write_content(root):
    """Writes the items' template next to the screens."""
    out = os.path.join(root, "data", "resources", CONTENT + ".json")
    with open(out, "w") as f:
        json.dump(market_content(), f, indent=2, ensure_ascii=False)
        f.write("\n")
    return out


def entry():
    """The start screen's way into the market, with its new-item mark."""
    b = button("Button_Market", "MARKET", "OpenMarket", ORANGE, TOP_LEFT, (30, -290), (260, 110), font=40,
               id=M + "Entry", active=False, extra=[_exclamation(M + "GeneralMark")])
    b["components"][0]["pivot"] = [0, 1]
    b["components"].append({"type": "MarketNotificationUI", "id": M + "GeneralNotif", "NotifType": "General",
                            "ExclamationMark": M + "GeneralMark"})
    return b


def market_screens():
    """The market's view (its entry stands with the start screen's menu buttons)."""
    return [market_view()]


MANAGER_FIELDS = {"View_Market": M + "ShellView", "Button_Market": M + "Entry"}
