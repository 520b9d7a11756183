#!/usr/bin/env python3
"""Writes data/resources/UI/Screens.json: the start screen, the HUD, the fail
screens, the level-end offers and the success screen, with the screen manager on
the root. Edit the layout here and run it again (python3 tools/screensgen/screensgen.py)."""
import json
import os
import sys

import market_screens
import store_screens

# Colours: a dark glass for panels over the 3D scene, one accent per kind of action.
PANEL = "#141B33E6"
PANEL_SOFT = "#141B33B3"
DIM = "#05070FB3"
WHITE = "#FFFFFF"
SHADOW = "#00000080"
GOLD = "#FFC83D"
GREEN = "#2ECC71"
GREEN_DARK = "#1E9E55"
RED = "#FF4D5E"
BLUE = "#3D8BFF"
ORANGE = "#FF8A3D"
GREY = "#B8C0D9"

CENTER = ([0.5, 0.5], [0.5, 0.5])
TOP = ([0.5, 1], [0.5, 1])
BOTTOM = ([0.5, 0], [0.5, 0])
TOP_RIGHT = ([1, 1], [1, 1])
TOP_LEFT = ([0, 1], [0, 1])
BOTTOM_LEFT = ([0, 0], [0, 0])
STRETCH = ([0, 0], [1, 1])


def rect(anchor=STRETCH, pos=(0, 0), size=(0, 0), pivot=None, id=None):
    r = {"type": "RectTransform"}
    if id:
        r["id"] = id
    r.update({"anchorMin": anchor[0], "anchorMax": anchor[1], "anchoredPosition": list(pos), "sizeDelta": list(size)})
    if pivot:
        r["pivot"] = list(pivot)
    return r


def obj(name, components, children=(), active=True, id=None, rotation=None):
    o = {}
    if id:
        o["id"] = id
    o["name"] = name
    if not active:
        o["active"] = False
    if rotation is not None:
        o["transform"] = {"rotation": [0, 0, rotation]}
    o["components"] = components
    if children:
        o["children"] = list(children)
    return o


def image(color, sprite=None, raycast=False, id=None, **extra):
    c = {"type": "Image"}
    if id:
        c["id"] = id
    c["color"] = color
    if sprite:
        c["sprite"] = sprite
    c["raycastTarget"] = raycast
    c.update(extra)
    return c


def label(text, size, color=WHITE, bold=True, align="MiddleCenter", id=None):
    c = {"type": "Label"}
    if id:
        c["id"] = id
    c.update({"text": text, "fontSize": size, "color": color, "alignment": align})
    if bold:
        c["fontStyle"] = "Bold"
    return c


def text(name, value, size, anchor=CENTER, pos=(0, 0), box=(900, 120), color=WHITE, bold=True,
         align="MiddleCenter", id=None, shadow=True, active=True):
    """A label with a soft drop shadow, so it reads over any part of the level.

    The shadow is the label's own TextShadow, so whatever the game writes into
    the label its shadow reads the same (the id names the label)."""
    front = [rect(STRETCH), label(value, size, color, bold, align, id=id)]
    if shadow:
        d = max(3, round(size / 16))
        front.append({"type": "TextShadow", "effectColor": SHADOW, "effectDistance": [d, -d]})
    children = [obj("Text", front)]
    return obj(name, [rect(anchor, pos, box)], children, active=active)


def button(name, caption, message, color, anchor=CENTER, pos=(0, 0), size=(640, 150), font=60,
           id=None, active=True, argument=None, caption_color=WHITE, sprite="Pill", extra=(), button_id=None,
           target="uimanager", caption_id=None, caption_box=None):
    call = {"target": target, "message": message}
    if argument is not None:
        call["argument"] = argument
    b = {"type": "Button", "onClick": [call]}
    if button_id:
        b["id"] = button_id
    caption_rect = rect(STRETCH) if caption_box is None else rect(*caption_box)
    children = [obj("Caption", [caption_rect, label(caption, font, caption_color, id=caption_id)])]
    children.extend(extra)
    return obj(name, [rect(anchor, pos, size), image(color, sprite, raycast=True), b], children,
               active=active, id=id)


def view(name, children, id, active=False, components=(), fade_only=False, **events):
    v = {"type": "View", "id": id + "View"}
    if fade_only:
        v["showTransition"] = {"fade": True, "scaleFrom": 1.0}
        v["hideTransition"] = {"fade": True, "scaleFrom": 1.0}
    for k, target in events.items():
        # A message for the screen manager, or (object id, message) for another behaviour.
        calls = target if isinstance(target, list) else [target]
        v[k] = [{"target": "uimanager", "message": c} if isinstance(c, str) else {"target": c[0], "message": c[1]}
                for c in calls]
    return obj(name, [rect(STRETCH), v] + list(components), children, active=active, id=id)


def ad_badge():
    """The little "AD" mark on buttons that play a rewarded video."""
    return obj("AdBadge", [rect(([1, 1], [1, 1]), (-10, 10), (96, 56), pivot=(1, 0)), image(GOLD, "Pill")],
               [obj("Caption", [rect(STRETCH), label("\u25B6 AD", 30, "#141B33")])])


def backdrop():
    return obj("Dim", [rect(STRETCH), image(DIM, raycast=True)])


# Panels the screen manager tints with the level's colour set.
LEVEL_PANELS = []


def level_panel(color=PANEL, sprite="Rounded", raycast=True):
    id = "levelPanel%d" % (len(LEVEL_PANELS) + 1)
    LEVEL_PANELS.append(id)
    return image(color, sprite, raycast=raycast, id=id)


def card(children, size=(920, 1000), pos=(0, 60)):
    return obj("Card", [rect(CENTER, pos, size), level_panel()], children)


def hud():
    progress = obj("LevelProgressUIGO", [
        rect(TOP, (0, -150), (760, 150)),
        {"type": "SimpleSlider", "id": "progressSlider", "FillImage": "progressFill"},
        {"type": "ProgressUpdater", "LevelText_GUI": "levelText", "Slider": "progressSlider"},
    ], [
        text("Level", "LEVEL 1", 64, TOP, (0, 0), (760, 80), id="levelText"),
        obj("Bar", [rect(BOTTOM, (0, 14), (620, 40)), image(PANEL_SOFT, "Pill")], [
            obj("Fill", [rect(STRETCH, (0, 0), (-12, -12)),
                         image(GOLD, None, id="progressFill", imageType="Filled", fillMethod="Horizontal",
                               fillOrigin=0, fillAmount=0.0)]),
        ]),
    ], id="levelProgress")

    # In the strip between the money and the pause button: lower down the enemies
    # stand in the dodge camera's picture, and the countdown would hide one.
    dodge = obj("DodgeTimer", [
        rect(TOP, (0, -114), (200, 200)),
        {"type": "DodgeTimerUI", "Text_DodgeTimer": "dodgeText", "Image_DodgeTimer": "dodgeFill",
         "duration": 5.0, "initialDuration": 5.0},
    ], [
        obj("Ring", [rect(STRETCH), image(PANEL, "Circle")]),
        obj("Fill", [rect(STRETCH, (0, 0), (-24, -24)),
                     image("#FFEB04", "Circle", id="dodgeFill", imageType="Filled", fillMethod="Radial360",
                           fillOrigin=2, fillAmount=1.0)]),
        obj("Inner", [rect(STRETCH, (0, 0), (-60, -60)), image(PANEL, "Circle")]),
        obj("Seconds", [rect(STRETCH), label("5", 72, WHITE, id="dodgeText")]),
        text("Caption", "DODGE!", 36, BOTTOM, (0, -32), (400, 56), color=GOLD),
    ], active=False, id="dodgeTimer")

    ammo = view("View_BulletsUI", [
        obj("AmmoPanel", [rect(BOTTOM_LEFT, (40, 60), (600, 150), pivot=(0, 0)), level_panel(raycast=False)], [
            obj("Caption", [rect(TOP_LEFT, (30, -14), (260, 44), pivot=(0, 1)),
                            label("AMMO", 34, GREY, align="MiddleLeft")]),
            obj("Count", [rect(BOTTOM_LEFT, (30, 12), (150, 90), pivot=(0, 0)),
                          label("0", 80, WHITE, align="MiddleLeft", id="textAmmo")]),
            # One icon per round of the magazine, grayed as they are fired.
            obj("Bullets", [rect(([0, 0.5], [0, 0.5]), (190, -8), (380, 70), pivot=(0, 0.5)),
                            {"type": "UIBulletUpdater", "BulletTemplate": "UI/BulletIcon", "Spacing": 34,
                             "RowWidth": 360}]),
        ]),
        button("GoAmmoReloadButton", "RELOAD", "GetMoreAmmo", GREEN, BOTTOM_LEFT, (40, 240), (330, 120),
               font=50, id="reloadButton", active=False, extra=[ad_badge()]),
        button("GoAmmoReloadShinyButton", "FREE RELOAD", "GetMoreAmmo", GOLD, BOTTOM_LEFT, (40, 240),
               (380, 120), font=46, id="reloadShinyButton", active=False, caption_color="#141B33",
               extra=[ad_badge()]),
    ], "bulletsView", active=True)
    # Hidden but active, so the magazine's icon row can be filled before it shows.
    ammo["components"][1]["deactivateWhenHidden"] = False
    # Anchored at the bottom left with their pivot there.
    for child in ammo["children"][1:]:
        child["components"][0]["pivot"] = [0, 0]

    hostage = obj("View_DontKillHostage", [rect(TOP, (0, -330), (900, 110)),
                                           image(RED + "E6", "Pill", id="dontKillHostageImage")], [
        obj("Caption", [rect(STRETCH), label("DON'T SHOOT THE HOSTAGE!", 52, WHITE)]),
    ], active=False, id="dontKillHostage")

    ring = obj("ShootAssistRing", [rect(CENTER, (0, 0), (360, 360)), image("#FFFFFF33", "Circle")], [
        obj("Inner", [rect(STRETCH, (0, 0), (-24, -24)), image("#00000000", "Circle")]),
    ], active=False, id="shootAssistRing")

    # Floating texts over the world ("HEADSHOT" at the head hit) come from a pool under this.
    texts = obj("FloatingTexts", [rect(STRETCH), {"type": "UITextUpdater", "TextTemplate": "UI/FloatingText"}])
    # The first dodge's hand: a fingertip that sweeps the way a limb is dragged.
    hand = obj("TutorialHand", [rect(CENTER, (-150, -250), (110, 110)), {"type": "TutorialHand"}], [
        obj("Finger", [rect(STRETCH), image("#FFFFFFCC", "Circle")]),
    ])

    # Top right: the money counter holds the top left.
    pause = button("PauseButton", "II", "Pause_Open", PANEL, TOP_RIGHT, (-40, -40), (130, 130), font=50,
                   sprite="Circle", id="pauseButton")
    pause["components"][0]["pivot"] = [1, 1]
    # Offered for a few seconds after a cleared dodge, in the corner away from the enemies the player aims at.
    replay = button("ReplayButton", "\u25B6 REPLAY", "Replay_Start", PANEL, ([1, 0], [1, 0]), (-40, 60), (320, 110),
                    font=46, id="replayButton", active=False)
    replay["components"][0]["pivot"] = [1, 0]

    return view("View_GameHUD", [progress, dodge, hostage, ring, ammo, pause, replay, texts, hand], "hudView",
                active=True, fade_only=True)


def switch(name, caption, message, id, y, font=38, on=True):
    """A caption and an on/off switch, one row of a settings panel."""
    return obj(name, [rect(TOP, (0, y), (420, 110), pivot=(0.5, 1))], [
        obj("Caption", [rect(([0, 0.5], [0, 0.5]), (150, 0), (240, 80)), label(caption, font, WHITE,
                                                                               align="MiddleLeft")]),
        obj("Switch", [rect(([1, 0.5], [1, 0.5]), (-90, 0), (140, 76)), image("#3A4466", "Pill", raycast=True),
                       {"type": "Toggle", "id": id + "Toggle", "isOn": on, "graphic": id + "On",
                        "onValueChanged": [{"target": "uimanager", "message": message}]}], [
            obj("OffKnob", [rect(([0, 0.5], [0, 0.5]), (38, 0), (60, 60)), image(GREY, "Circle")]),
            obj("On", [rect(STRETCH), image(GREEN, "Pill", id=id + "On")], [
                obj("Knob", [rect(([1, 0.5], [1, 0.5]), (-38, 0), (60, 60)), image(WHITE, "Circle")]),
            ]),
        ]),
    ], id=id)


def pause_panel():
    """The small panel the pause opens over the stopped game."""
    panel = view("View_Pause", [
        backdrop(),
        card([
            text("Title", "PAUSED", 110, TOP, (0, -90), (900, 150), color=WHITE),
            button("Button_Pause_Resume", "RESUME", "Pause_Resume", GREEN, TOP, (0, -270), (640, 150), font=62),
            switch("PauseSound", "SOUND", "Pause_Sound", "pauseSound", -450),
            switch("PauseVibration", "VIBRATION", "Pause_Vibration", "pauseVibration", -570),
            switch("PauseColourSafe", "COLOUR-SAFE\nLINES", "ColourSafe_Toggled", "pauseColourSafe", -690, font=30,
                   on=False),
            button("Button_Pause_Restart", "RESTART LEVEL", "Pause_Restart", BLUE, BOTTOM, (0, 60), (640, 140),
                   font=52),
        ], size=(760, 1020)),
    ], "pause", fade_only=True)
    card_children = panel["children"][1]["children"]
    card_children[1]["components"][0]["pivot"] = [0.5, 1]
    card_children[5]["components"][0]["pivot"] = [0.5, 0]
    return panel


def tornado_offer():
    # The tornado offer shows while the player dodges on a level that has it; the
    # tornado's manager lives here, beside its button.
    tornado = obj("TornadoOffer", [rect(STRETCH), {"type": "TornadoManager", "View_Tornado": "tornadoButton"}], [
        button("Button_Tornado", "TORNADO", "Button_Tornado_Clicked", ORANGE, ([1, 0.5], [1, 0.5]), (-40, -200),
               (340, 130), font=52, id="tornadoButton", active=False, extra=[ad_badge()], target="tornado"),
    ], id="tornado")
    tornado["children"][0]["components"][0]["pivot"] = [1, 0.5]
    return tornado


def start_screen():
    tap = view("View_TapToRun", [
        obj("TapToRunText", [rect(BOTTOM, (0, 420), (1000, 300))], [
            text("Prompt", "TAP TO PLAY", 110, TOP, (0, 0), (1000, 150), color=WHITE),
            obj("HintPill", [rect(BOTTOM, (0, 30), (820, 90)), image(PANEL_SOFT, "Pill")], [
                obj("Hint", [rect(STRETCH), label("Dodge the bullets. Take them down.", 42, GOLD, bold=False)]),
            ]),
        ], id="tapToRunText"),
    ], "tapToRunView", active=True, fade_only=True)

    def toggle(name, caption, message, id, y):
        return obj(name, [rect(TOP, (0, y), (420, 110))], [
            # The strike-through mark over the caption: shown while the setting is off.
            obj("Caption", [rect(([0, 0.5], [0, 0.5]), (150, 0), (240, 80)), label(caption, 38, WHITE,
                                                                                   align="MiddleLeft")], [
                obj("OffMark", [rect(([0, 0.5], [0, 0.5]), (110, 0), (230, 8)), image("#E04848", "Pill")],
                    active=False),
            ]),
            # The tap flips the toggle (the setting, the green fill at once); the switch's
            # controller then slides the knob across.
            obj("Switch", [{**rect(([1, 0.5], [1, 0.5]), (-90, 0), (140, 76)), "id": id + "Rect"},
                           image("#3A4466", "Pill", raycast=True, id=id + "Bg"),
                           {"type": "Toggle", "isOn": True, "graphic": id + "On",
                            "onValueChanged": [{"target": "uimanager", "message": message},
                                               {"target": id + "Switch", "message": "Switching"}]},
                           {"type": "ToggleController", "isOn": True, "toggle": id + "Rect", "handle": id + "Knob",
                            "toggleBgImage": id + "Bg", "toggleOnBGImage": "Pill", "toggleOffBGImage": "Pill",
                            "speed": 4}], [
                obj("On", [rect(STRETCH), image(GREEN, "Pill", id=id + "On")]),
                obj("Knob", [{**rect(CENTER, (34, 0), (60, 60)), "id": id + "Knob"}, image(WHITE, "Circle")]),
            ], id=id + "Switch"),
        ], id=id)

    settings = obj("MarketAndSettings", [rect(TOP_RIGHT, (-40, -40), (440, 640), pivot=(1, 1))], [
        button("SettingsButton", "\u2699", "Toggle_SettingsButton", PANEL, TOP_RIGHT, (0, 0), (130, 130),
               font=76, sprite="Circle"),
        obj("SettingsPanel", [rect(TOP_RIGHT, (0, -150), (440, 540), pivot=(1, 1)), image(PANEL, "Rounded",
                                                                                         raycast=True)], [
            toggle("SoundButton", "SOUND", "Sound_Toggled", "soundToggle", -40),
            toggle("VibrationButton", "VIBRATION", "Vibration_Toggled", "vibrationToggle", -160),
            switch("ColourSafeButton", "COLOUR-SAFE\nLINES", "ColourSafe_Toggled", "colourSafe", -280, font=30,
                   on=False),
            switch("AutoReplayButton", "AUTO\nREPLAY", "AutoReplay_Toggled", "autoReplay", -400, font=30, on=False),
        ], id="settingsPanel"),
    ], id="marketAndSettings")
    for b in settings["children"][:1]:
        b["components"][0]["pivot"] = [1, 1]
    for t in settings["children"][1]["children"]:
        t["components"][0]["pivot"] = [0.5, 1]

    dmg = obj("DeathMachineGunOffer", [rect(BOTTOM, (0, 800), (760, 170))], [
        button("DeathMachineGun", "TRY THE DEATH MACHINE GUN", "DeathMachineGunClicked", ORANGE, CENTER, (0, 0),
               (760, 150), font=44, id="dmg", active=False, extra=[ad_badge()]),
    ], id="dmgContainer")
    dmg_new = obj("DeathMachineGunOffer_NewStore", [rect(BOTTOM, (0, 800), (760, 170))], [
        button("DeathMachineGun_NewStore", "TRY THE DEATH MACHINE GUN", "DeathMachineGunClicked", ORANGE, CENTER,
               (0, 0), (760, 150), font=44, id="dmgNewStore", active=False, extra=[ad_badge()]),
    ], active=False, id="dmgNewStoreContainer")
    return [tap, dmg, dmg_new, settings]


def fail_screens():
    over = view("View_GameOver", [
        backdrop(),
        card([
            text("Title", "FAILED", 130, TOP, (0, -120), (900, 170), color=RED),
            text("Subtitle", "The bullet found you.", 52, TOP, (0, -280), (860, 80), color=GREY, bold=False),
            # The second chance: ten real seconds to revive through a video, then only trying again.
            obj("Timer", [rect(CENTER, (0, 30), (200, 200)), image(PANEL_SOFT, "Circle")], [
                obj("Fill", [rect(STRETCH, (0, 0), (-20, -20)),
                             image(GOLD, "Circle", id="scFill", imageType="Filled", fillMethod="Radial360",
                                   fillOrigin=2, fillAmount=1.0)]),
                obj("Inner", [rect(STRETCH, (0, 0), (-48, -48)), image(PANEL, "Circle")]),
                obj("Seconds", [rect(STRETCH), label("10", 84, WHITE, id="scCountdown")]),
            ], id="scTimer"),
            button("SecondChance", "REVIVE", "GetProtection", GREEN, BOTTOM, (0, 220), (640, 160), font=64,
                   id="scGetProtection", target="gameOver", extra=[ad_badge()]),
            button("NoThanks", "No thanks", "GameOver_NoThanks", "#00000000", BOTTOM, (0, 80), (480, 110),
                   font=46, caption_color=GREY, sprite=None, id="scNoThanks"),
            button("TryAgain", "TRY AGAIN", "GameOver_NoThanks", BLUE, BOTTOM, (0, 130), (640, 160), font=64,
                   id="scTryAgain", active=False),
        ], size=(920, 960)),
    ], "gameOver", components=[{"type": "CountdownProtectionUI", "id": "secondChance",
                                "Button_GetProtection": "scGetProtection", "Button_TryAgain": "scTryAgain",
                                "Button_NoThanks": "scNoThanks", "Timer": "scTimer", "FillImage": "scFill",
                                "Text_Countdown": "scCountdown"}])
    for b in over["children"][1]["children"][-3:]:
        b["components"][0]["pivot"] = [0.5, 0]

    hostage = view("View_GameOverHostage", [
        backdrop(),
        card([
            text("Title", "HOSTAGE DOWN!", 88, TOP, (0, -120), (900, 130), color=RED),
            text("Subtitle", "Rewind and spare the hostage this time.", 46, TOP, (0, -270), (820, 130),
                 color=GREY, bold=False),
            button("Rewind", "REWIND", "RewindHostage", GREEN, BOTTOM, (0, 300), (640, 160), font=64,
                   extra=[ad_badge()]),
            button("NoThanks", "No thanks", "GameOver_NoThanks", "#00000000", BOTTOM, (0, 120), (480, 110),
                   font=46, caption_color=GREY, sprite=None),
        ], size=(920, 900)),
    ], "gameOverHostage")
    for b in hostage["children"][1]["children"][-2:]:
        b["components"][0]["pivot"] = [0.5, 0]
    return [over, hostage]


def offers():
    hat = view("View_NewHat", [
        obj("Card", [rect(BOTTOM, (0, 120), (920, 520), pivot=(0.5, 0)), level_panel()], [
            text("Title", "NEW HAT!", 96, TOP, (0, -70), (900, 130), color=GOLD),
            button("TakeIt", "GET IT", "NewHat_TakeIt", GREEN, BOTTOM, (0, 170), (600, 150), font=64,
                   extra=[ad_badge()]),
            button("NoThanks", "No thanks", "NewHat_NoThanks", "#00000000", BOTTOM, (0, 40), (480, 100), font=44,
                   caption_color=GREY, sprite=None),
        ]),
    ], "newHat")
    for b in hat["children"][0]["children"][1:]:
        b["components"][0]["pivot"] = [0.5, 0]

    money = view("View_MoneyEarned", [
        backdrop(),
        card([
            text("Title", "BONUS!", 110, TOP, (0, -110), (900, 150), color=GOLD),
            obj("Coin", [rect(CENTER, (0, 110), (220, 220), id="bonusCoin"), image(GOLD, "Circle")], [
                obj("Inner", [rect(STRETCH, (0, 0), (-40, -40)), image("#E0A820", "Circle")]),
                obj("Sign", [rect(STRETCH), label("$", 120, "#FFF3C4")]),
            ] + [obj("Slot%d" % i, [rect(CENTER, (x, y), (10, 10), id="bonusSlot%d" % i)])
                 for i, (x, y) in enumerate([(-180, 60), (-90, 150), (0, 170), (90, 150), (180, 60)])]),
            text("Amount", "+5000", 110, CENTER, (0, -100), (800, 140), color=WHITE, id="bonusAmount"),
            button("TakeIt", "CLAIM", "EarnedMoney_TakeIt", GREEN, BOTTOM, (0, 190), (600, 150), font=64,
                   extra=[ad_badge()]),
            button("NoThanks", "No thanks", "EarnedMoney_NoThanks", "#00000000", BOTTOM, (0, 60), (480, 100),
                   font=44, caption_color=GREY, sprite=None),
        ], size=(920, 1000)),
        obj("Coins", [rect(STRETCH), {"type": "CollectionUpdaterGeneral", "startPositionFrom": "bonusCoin",
                                      "finalPositionToGo": "hudCoinIcon", "textCoin": "bonusAmount",
                                      "rectTransforms": ["bonusSlot%d" % i for i in range(5)], "CoinSize": 64}]),
    ], "moneyEarned", onHideFinished="Event_MoneyEarned_Hide_Finished")
    for b in money["children"][1]["children"][-2:]:
        b["components"][0]["pivot"] = [0.5, 0]
    return [hat, money]


CARD_H = 1300
WIDGET_Y = 150          # centre of a claim widget on the success card
CLAIM_Y = -150          # centre of its claim button
ZONE_COLORS = {5: GOLD, 4: GREEN, 3: BLUE, 2: "#6B7599", 10: RED}


def claim_button(name, message, id, caption_id, money_id):
    """A widget's claim button: the multiplier as its caption ("CLAIM x5"), the money under it."""
    b = button(name, "CLAIM x2", message, GREEN, CENTER, (0, CLAIM_Y), (680, 170), font=64, id=id,
               caption_id=caption_id, caption_box=(([0, 0.3], [1, 1]), (0, 0), (0, 0)), extra=[
                   obj("Amount", [rect(BOTTOM, (0, 14), (600, 50)), label("+0", 42, "#DFFFEA", id=money_id)]),
                   ad_badge()])
    return b


def widget_container(name, id, children, active=False):
    return obj(name, [rect(STRETCH)], children, active=active, id=id)


def sliding_widget():
    # Zones by the folded angle (5 below 3.3 degrees, 4 below 10, 3 below 16.6, else 2), drawn to
    # scale along the bar: the marker slides 400 units either side for a swing of 24 degrees.
    travel, swing = 400.0, 24.0
    edges = [(-24.0, -16.6, 2), (-16.6, -10.0, 3), (-10.0, -3.3, 4), (-3.3, 3.3, 5), (3.3, 10.0, 4), (10.0, 16.6, 3),
             (16.6, 24.0, 2)]
    zones = []
    for i, (a, b, m) in enumerate(edges):
        x0, x1 = a / swing * travel, b / swing * travel
        zones.append(obj("Zone%d" % i, [rect(CENTER, ((x0 + x1) / 2, 0), (x1 - x0 - 6, 110)),
                                        image(ZONE_COLORS[m], "Rounded")], [
            obj("Label", [rect(STRETCH), label("x%d" % m, 46, "#141B33")]),
        ]))
    bar = obj("Bar", [rect(CENTER, (0, WIDGET_Y + 20), (2 * travel + 20, 130)), image(PANEL_SOFT, "Rounded")],
              zones + [
                  obj("Marker", [rect(CENTER, (0, 0), (20, 150), id="slidingMarker"), image(WHITE)], [
                      obj("Tip", [rect(TOP, (0, 10), (48, 48)), image(WHITE, "Circle")]),
                  ]),
                  obj("Swing", [rect(CENTER, (0, 0), (0, 0), id="slidingSwing")]),
              ])
    updater = {"type": "ClaimRotationUpdater", "IsSlider": True, "Rect": "slidingSwing", "Marker": "slidingMarker",
               "MarkerTravel": travel, "SwingDegrees": swing, "SweepSeconds": 0.8,
               "TextClaimMultiplier": "slidingCaption", "TextClaimMoney": "slidingMoney"}
    hint = text("Hint", "STOP ON x5!", 44, CENTER, (0, WIDGET_Y + 170), (800, 60), color=GREY)
    c = widget_container("SlidingClaim", "slidingClaim", [hint, bar, claim_button(
        "Button_GameFinished_Claim_Sliding", "Claimx3Sliding", "claimSlidingButton", "slidingCaption",
        "slidingMoney")])
    c["components"].append(dict(updater, id="slidingUpdater"))
    return c


NEEDLE_SECTORS = [(0, 41.5, 4), (41.5, 90, 2), (90, 129, 5), (129, 173.5, 2), (173.5, 213, 3), (213, 260, 2),
                  (260, 307, 3), (307, 360, 2)]


def rotating_widget():
    import math
    r = 165
    parts = [obj("Dial", [rect(STRETCH), image("#222B4D", "Circle")])]
    for a, b, m in NEEDLE_SECTORS:
        # The needle points up at 0 degrees and turns anticlockwise with the angle.
        mid = math.radians((a + b) / 2)
        x, y = -math.sin(mid) * r * 0.68, math.cos(mid) * r * 0.68
        parts.append(obj("Sector%s" % m, [rect(CENTER, (round(x), round(y)), (90, 60)),
                                         label("x%d" % m, 44 if m == 5 else 38, ZONE_COLORS[m])]))
        parts.append(obj("Edge", [rect(CENTER, (0, 0), (6, 2 * r - 10), pivot=(0.5, 0.5)), image("#FFFFFF40")],
                         rotation=a))
    parts.append(obj("Needle", [rect(CENTER, (0, 0), (20, r - 10), pivot=(0.5, 0), id="needleRect"),
                                image(WHITE)], [
        obj("Tip", [rect(TOP, (0, 0), (44, 44)), image(RED, "Circle")]),
    ]))
    parts.append(obj("Hub", [rect(CENTER, (0, 0), (60, 60)), image(GOLD, "Circle")]))
    dial = obj("NeedleDial", [rect(CENTER, (0, WIDGET_Y + 20), (2 * r, 2 * r))], parts)
    updater = {"type": "ClaimRotationUpdater", "id": "rotatingUpdater", "IsSlider": False, "Rect": "needleRect",
               "SweepSeconds": 3.0, "TextClaimMultiplier": "rotatingCaption", "TextClaimMoney": "rotatingMoney"}
    c = widget_container("RotatingClaim", "rotatingClaim", [dial, claim_button(
        "Button_GameFinished_Claim_Rotating", "Claimx3Rotating", "claimRotatingButton", "rotatingCaption",
        "rotatingMoney")])
    c["components"].append(updater)
    return c


PIPS = {1: [(0, 0)], 2: [(-1, 1), (1, -1)], 3: [(-1, 1), (0, 0), (1, -1)], 4: [(-1, 1), (1, 1), (-1, -1), (1, -1)],
        5: [(-1, 1), (1, 1), (0, 0), (-1, -1), (1, -1)], 6: [(-1, 1), (1, 1), (-1, 0), (1, 0), (-1, -1), (1, -1)]}


def die(name, id, x):
    faces = []
    for v in range(1, 7):
        pips = [obj("Pip", [rect(CENTER, (px * 30, py * 30), (24, 24)), image("#141B33", "Circle")])
                for px, py in PIPS[v]]
        faces.append(obj("Face%d" % v, [rect(STRETCH)], pips, active=(v == 1), id="%sFace%d" % (id, v)))
    return obj(name, [rect(CENTER, (x, 0), (110, 110)), image(WHITE, "Rounded"),
                      {"type": "Dice", "id": id, "Faces": ["%sFace%d" % (id, v) for v in range(1, 7)]}], faces)


def dice_widget():
    # Twelve squares in walking order, a snake of two rows: square k is where a sum of k + 1 ends.
    board_mult = [2, 5, 3, 2, 4, 3, 4, 5, 4, 5, 2, 10]
    squares, ids = [], []
    for k, m in enumerate(board_mult):
        row, col = divmod(k, 6)
        x = (col - 2.5) * 138 if row == 0 else (2.5 - col) * 138
        y = 100 if row == 0 else -5
        ids.append("square%d" % k)
        squares.append(obj("Square%d" % k, [rect(CENTER, (round(x), y), (126, 96), id="square%d" % k),
                                            image(ZONE_COLORS[m], "Rounded")], [
            obj("Label", [rect(STRETCH), label("x%d" % m, 42, "#141B33")]),
        ]))
    token = obj("Token", [rect(CENTER, (-2.5 * 138 - 90, 100), (54, 54), id="diceToken"), image(WHITE, "Circle")], [
        obj("Inner", [rect(STRETCH, (0, 0), (-16, -16)), image(RED, "Circle")]),
    ])
    board = obj("Board", [rect(CENTER, (0, WIDGET_Y + 10), (860, 220))], squares + [token])
    dices = obj("Dices", [rect(CENTER, (0, WIDGET_Y - 140), (300, 120)),
                          {"type": "Dices", "id": "dices", "Dice1": "die1", "Dice2": "die2"}],
                [die("Dice1", "die1", -70), die("Dice2", "die2", 70)], id="dicesObject")
    final = obj("FinalClaim", [rect(CENTER, (0, WIDGET_Y - 140), (400, 120)), label("X2", 110, GOLD, id="diceFinal")],
                active=False)
    monopoly = {"type": "Monopoly", "id": "monopoly", "Dices": "dices", "Text_FinalClaim": "diceFinal",
                "Indicator": "diceToken", "IndicatorPositions": ids, "MoveSpeed": 0.25, "WaitingFor": 0.1}
    roll = button("Button_GameFinished_Claim_Monopoly", "ROLL THE DICE", "ClaimMonopoly", GREEN, CENTER,
                  (0, CLAIM_Y), (680, 170), font=60, id="claimMonopolyButton", extra=[ad_badge()])
    c = widget_container("MonopolyClaim", "monopolyClaim", [board, dices, final, roll])
    c["components"].append(monopoly)
    return c


def cards_widget(straight):
    mult = [2, 3, 4, 5, 4, 3]
    prefix = "straight" if straight else "cards"
    cards, ids = [], []
    for i, m in enumerate(mult):
        off = i - 2.5
        x = off * 138
        y = WIDGET_Y if straight else WIDGET_Y + 10 - abs(off) * abs(off) * 12
        rot = None if straight else -off * 6
        ids.append("%sCard%d" % (prefix, i))
        cards.append(obj("Card%d" % i, [rect(CENTER, (round(x), round(y)), (124, 180)),
                                        image(WHITE, None if not straight else "Rounded", id="%sCard%d" % (prefix, i))],
                         [obj("Label", [rect(STRETCH), label("x%d" % m, 50, "#141B33")])], rotation=rot))
    name = "CardsClaimStraight" if straight else "CardsClaim"
    caption, money = prefix + "Caption", prefix + "Money"
    updater = {"type": "RewardedCardsUI", "id": prefix + "Updater", "Cards": ids, "Interval": 0.25,
               "IntervalGrayOut": 0.08, "IntervalGoWhite": 0.08, "ColorGrayedOut": "#5A6485",
               "TextClaimMultiplier": caption, "TextClaimMoney": money}
    b = claim_button("Button_GameFinished_Claim_Cards_Straight" if straight else "Button_GameFinished_Claim_Cards",
                     "ClaimCardsStraight" if straight else "ClaimCards", prefix + "Button", caption, money)
    hint = text("Hint", "STOP ON x5!", 44, CENTER, (0, WIDGET_Y + 160), (800, 60), color=GREY)
    c = widget_container(name, prefix + "Claim", [hint] + cards + [b])
    c["components"].append(updater)
    return c


def success_screen():
    slots = [(-260, 60), (-150, 120), (-40, 40), (80, 130), (190, 50), (290, 110)]
    coin_slots = [obj("Slot%d" % i, [rect(CENTER, (x, y), (10, 10), id="coinSlot%d" % i)])
                  for i, (x, y) in enumerate(slots)]
    finished = view("View_GameFinished", [
        backdrop(),
        card([
            text("Title", "LEVEL COMPLETE!", 84, TOP, (0, -90), (900, 120), color=GOLD),
            obj("Earned", [rect(TOP, (0, -250), (700, 150))], [
                obj("Coin", [rect(([0, 0.5], [0, 0.5]), (90, 0), (120, 120), id="earnedCoin"),
                             image(GOLD, "Circle")], [
                    obj("Inner", [rect(STRETCH, (0, 0), (-24, -24)), image("#E0A820", "Circle")]),
                    obj("Sign", [rect(STRETCH), label("$", 70, "#FFF3C4")]),
                ]),
                obj("Amount", [rect(STRETCH, (90, 0), (-180, 0)),
                               label("+0", 104, WHITE, id="textEarnedMoney")]),
            ] + coin_slots, id="earnedContainer"),
            obj("NormalClaim", [rect(BOTTOM, (0, 400), (700, 200), pivot=(0.5, 0))], [
                button("Button_GameFinished_Claim", "CLAIM x3", "Claimx3", GREEN, TOP, (0, 0), (680, 180),
                       font=66, id="claimButton", extra=[
                           obj("Amount", [rect(BOTTOM, (0, 18), (600, 50)),
                                          label("+0", 42, "#DFFFEA", id="textClaimx3")]),
                           ad_badge()]),
            ], id="normalClaim"),
            sliding_widget(), rotating_widget(), dice_widget(), cards_widget(False), cards_widget(True),
            button("Button_GameFinished_NoThanks", "No thanks", "Claim_NoThanks", "#00000000", BOTTOM, (0, 120),
                   (480, 100), font=46, caption_color=GREY, sprite=None, id="noThanksButton", active=False),
            button("Button_GameFinished_NextLevel", "NEXT LEVEL", "NextLevel", BLUE, BOTTOM, (0, 120), (640, 160),
                   font=64, id="nextLevelButton", active=False),
        ], size=(920, CARD_H), pos=(0, 40)),
        # The coins fly over everything of the screen, to the money counter.
        obj("Coins", [rect(STRETCH), {"type": "GameFinishCollectionUpdater", "startPositionFrom": "earnedCoin",
                                      "finalPositionToGo": "hudCoinIcon", "textCoin": "textEarnedMoney",
                                      "rectTransforms": ["coinSlot%d" % i for i in range(len(slots))],
                                      "Container": "earnedContainer", "CoinSize": 64}]),
    ], "gameFinished", components=[{"type": "NoThanksUI", "NoThanksButton": "noThanksButton"}],
        onShowStarted="UpdateEarnedText")
    card_children = finished["children"][1]["children"]
    claim = card_children[2]["children"][0]
    claim["components"][0]["pivot"] = [0.5, 1]
    claim["children"][0]["components"][0]["sizeDelta"] = [0, -60]
    claim["children"][0]["components"][0]["anchorMin"] = [0, 0.3]
    claim["children"][0]["components"][0]["anchorMax"] = [1, 1]
    for b in card_children[-2:]:
        b["components"][0]["pivot"] = [0.5, 0]

    drag = view("View_DragToShoot", [
        text("Prompt", "DRAG TO AIM, HOLD TO SHOOT", 60, BOTTOM, (0, 520), (1000, 100), color=WHITE),
    ], "dragToShoot", fade_only=True)
    return [finished, drag]


WEAPONS = ["M4A1", "AK47", "M4A1Silenced", "Arrow", "Uzi", "DoubleUzi", "DeathMachineGun", "Shotgun", "Revolver",
           "DoubleDeagle", "Famas", "Negev", "ElectricGun"]


def display_name(name):
    out = ""
    for i, c in enumerate(name):
        if c == "_":
            out += " "
            continue
        if i > 0 and c.isupper() and name[i - 1].islower():
            out += " "
        out += c.upper()
    return out


def gift_screen():
    weapon_list = [obj(w, [rect(STRETCH)], [
        obj("Icon", [rect(CENTER, (0, 40), (300, 120)), image(GREY, "Rounded")], [
            obj("Barrel", [rect(([1, 0.5], [1, 0.5]), (60, 20), (140, 36)), image(GREY)]),
            obj("Grip", [rect(([0, 0], [0, 0]), (70, -50), (60, 110)), image(GREY, "Rounded")]),
        ]),
        text("Name", display_name(w), 76, CENTER, (0, -120), (860, 100), color=WHITE),
    ], active=False) for w in WEAPONS]
    buttons = lambda rewarded: [
        button("TakeIt" if rewarded else "Button_Gift_Take", "GET IT" if rewarded else "TAKE IT",
               "TakeGiftRewarded" if rewarded else "TakeGift", GREEN,
               BOTTOM, (0, 190), (600, 150), font=64, target="giftOpen", extra=[ad_badge()] if rewarded else []),
        button("NoThanks", "No thanks", "NoThanks", "#00000000", BOTTOM, (0, 60), (480, 100), font=44,
               caption_color=GREY, sprite=None, target="giftOpen"),
    ]
    rewarded = obj("RewardedButtons", [rect(STRETCH)], buttons(True), active=False, id="giftRewardedButtons")
    plain = obj("NotRewardedButtons", [rect(STRETCH)], buttons(False), active=False, id="giftPlainButtons")
    for group in (rewarded, plain):
        for b in group["children"]:
            b["components"][0]["pivot"] = [0.5, 0]
    slider = obj("GiftSlider", [rect(CENTER, (0, -20), (700, 150)),
                                {"type": "SimpleSlider", "id": "giftSlider", "FillImage": "giftFill",
                                 "ShowPercentage": True, "TextPercentage": "giftPercent",
                                 "TextPercentageGUI": "giftPercent"}], [
        # The wrapped box belongs to the filling slider: it goes with it when the weapon is revealed.
        obj("Box", [rect(CENTER, (0, 235), (240, 200)), image(RED, "Rounded")], [
            obj("Ribbon", [rect(STRETCH, (0, 0), (-190, 0)), image(GOLD)]),
            obj("Lid", [rect(TOP, (0, 30), (280, 70)), image("#E03A4B", "Rounded")]),
        ]),
        text("Next", "NEXT WEAPON", 52, TOP, (0, 10), (700, 70), color=GREY),
        text("Weapon", "-", 64, TOP, (0, -60), (700, 80), id="giftNextWeapon"),
        obj("Bar", [rect(BOTTOM, (0, -80), (700, 80)), image(PANEL_SOFT, "Pill")], [
            obj("Fill", [rect(STRETCH, (0, 0), (-16, -16)),
                         image(GOLD, None, id="giftFill", imageType="Filled", fillMethod="Horizontal", fillOrigin=0,
                               fillAmount=0.0)]),
            obj("Percent", [rect(STRETCH), label("0%", 50, WHITE, id="giftPercent")]),
        ]),
    ])
    gift = view("View_GiftOpen", [
        backdrop(),
        card([
            text("Title", "GIFT", 120, TOP, (0, -100), (900, 150), color=GOLD),
            slider,
            obj("Glow", [rect(CENTER, (0, 100), (620, 620)), image("#FFC83D26", "Circle")], active=False,
                id="giftGlow"),
            obj("Unlocked", [rect(TOP, (0, -230), (900, 120))], [
                text("Caption", "NEW WEAPON UNLOCKED!", 64, STRETCH, (0, 0), (0, 0), color=GREEN),
            ], active=False, id="giftUnlockedText"),
            obj("GiftToUnlock", [rect(CENTER, (0, 60), (900, 400)),
                                 {"type": "WeaponUnlockUI", "WeaponList": ["weapon" + w for w in WEAPONS]}],
                [dict(w, id="weapon" + WEAPONS[i]) for i, w in enumerate(weapon_list)], active=False,
                id="giftToUnlock"),
            rewarded, plain,
        ], size=(920, 1100)),
    ], "giftOpen", components=[{"type": "GiftUpdater", "GiftSlider": "giftSlider", "Text_NextWeapon": "giftNextWeapon",
                                "GiftUnlocked_WeaponTextandButton": "giftUnlockedText",
                                "GiftBackGroundEffect": "giftGlow", "GiftToUnlock": "giftToUnlock",
                                "RewardedButtons": "giftRewardedButtons", "NotRewardedButtons": "giftPlainButtons",
                                "SliderDuration": 0.6}],
        onShowFinished=[("giftOpen", "UpdateGift")], onHideFinished="Event_WeaponUnlock_Hide_Finished")
    return gift


def character_new():
    skin = view("View_CharacterNew", [
        backdrop(),
        card([
            text("Title", "NEW SKIN!", 110, TOP, (0, -100), (900, 150), color=GOLD),
            obj("Portrait", [rect(CENTER, (0, 150), (300, 300)), image("#FFFFFF14", "Circle")], [
                obj("Head", [rect(TOP, (0, -40), (110, 110)), image(GOLD, "Circle")]),
                obj("Body", [rect(BOTTOM, (0, 30), (170, 130)), image(GOLD, "Rounded")]),
            ]),
            text("Name", "-", 76, CENTER, (0, -80), (860, 100), id="skinName"),
            button("TakeIt", "GET IT", "TakeCharacter", GREEN, BOTTOM, (0, 190), (600, 150), font=64,
                   target="characterNew", extra=[ad_badge()]),
            button("NoThanks", "No thanks", "NoThanks", "#00000000", BOTTOM, (0, 60), (480, 100), font=44,
                   caption_color=GREY, sprite=None, target="characterNew"),
        ], size=(920, 1000)),
    ], "characterNew", components=[{"type": "PlayerUnlockUI", "Text_SkinName": "skinName"}],
        onHideFinished="Event_NewPlayerSkin_Hide_Finished")
    for b in skin["children"][1]["children"][-2:]:
        b["components"][0]["pivot"] = [0.5, 0]
    return skin


# The live events' start-screen buttons, drawn under every popup (filled as the events are built).
MENU_BUTTONS = []


def menu_buttons():
    return obj("EventButtons", [rect(STRETCH)], MENU_BUTTONS, id="eventButtons")


# --- The Matrix dodge event: its menu button, invitation, challenge list and prizes ------------------
MATRIX_PRIZES = ["Negev", "ElectricGun", "Famas"]


def remaining_time(caption, id, y, anchor=TOP):
    """The time to the event's next start, counted down while it is on screen."""
    return obj("RemainingTime", [rect(anchor, (0, y), (760, 130)),
                                 {"type": "RemainingTimePopupUI", "Text_RemainingTime": id}], [
        obj("Caption", [rect(TOP, (0, -25), (760, 50)), label(caption, 38, GREY)]),
        obj("Time", [rect(BOTTOM, (0, 30), (760, 64)), label("-", 54, GOLD, id=id)]),
    ])


def matrix_event():
    M = "matrixMode"
    # Down the right side, clear of the store's menu.
    right = ([1, 0.5], [1, 0.5])

    def corner(b):
        b["components"][0]["pivot"] = [1, 0.5]
        return b

    menu = corner(button("MatrixModeButton", "DODGE EVENT", "MatrixModeButtonPressed", GREEN, right, (-40, 330),
                         (320, 130), font=30, id="mmButton", active=False, target=M))
    locked = corner(button("MatrixMode_NotThereYet", "DODGE EVENT", "MatrixModeNotThereYetPressed", "#3A4466", right,
                           (-40, 330), (320, 130), font=26, id="mmLocked", active=False, target=M,
                           caption_color=GREY, caption_box=(([0, 0.45], [1, 1]), (0, 0), (0, 0)),
                           extra=[obj("StartLevel", [rect(([0, 0], [1, 0.45])), label("-", 30, GOLD,
                                                                                      id="mmStartLevel")])]))

    def rows():
        out = []
        for i in range(5):
            r = "mmRow%d" % i
            y = -250 - i * 130
            out.append(obj("Challenge%d" % (i + 1), [
                rect(TOP, (0, y), (760, 112)),
                {"type": "MatrixModeChallengeUI", "id": r, "Green": r + "Green", "Yellow": r + "Yellow",
                 "Gray": r + "Gray", "ChallengeText": r + "Text", "Locked": r + "Locked", "Unlocked": r + "Unlocked"},
            ], [
                obj("Gray", [rect(STRETCH), image("#3A4466", "Pill")], id=r + "Gray"),
                obj("Yellow", [rect(STRETCH), image(GOLD, "Pill")], active=False, id=r + "Yellow"),
                obj("Green", [rect(STRETCH), image(GREEN, "Pill")], active=False, id=r + "Green"),
                obj("Text", [rect(STRETCH, (-40, 0), (-160, 0)), label("-", 50, WHITE, id=r + "Text")]),
                obj("Locked", [rect(([1, 0.5], [1, 0.5]), (-70, 0), (76, 76)), image("#141B33B3", "Circle")], [
                    obj("Mark", [rect(STRETCH), label("\u2716", 40, GREY)]),
                ], id=r + "Locked"),
                obj("Unlocked", [rect(([1, 0.5], [1, 0.5]), (-70, 0), (76, 76)), image(WHITE, "Circle")], [
                    obj("Mark", [rect(STRETCH), label("\u2714", 44, GREEN_DARK)]),
                ], active=False, id=r + "Unlocked"),
            ]))
        return out

    def bottom(b):
        b["components"][0]["pivot"] = [0.5, 0]
        return b

    challenge = view("View_MatrixModeChallenge", [
        backdrop(),
        card([
            text("Title", "DODGE EVENT", 64, TOP, (0, -70), (700, 110), color=GOLD, id="mmEventName"),
            button("Button_MatrixClose", "\u2716", "ToggleMatrixModeChallenge", PANEL, TOP_RIGHT, (-30, -30),
                   (100, 100), font=44, sprite="Circle", target=M, argument=False),
        ] + rows() + [
            bottom(button("JoinButton_Challenge", "1000", "JoinMatrixModeWithMoney", GREEN, BOTTOM, (0, 60), (600, 150),
                          font=64, id="mmJoin", active=False, target=M, caption_id="mmJoinFee")),
            bottom(button("ContinueButton_Challenge", "CONTINUE", "EnterMatrixMode", BLUE, BOTTOM, (0, 60),
                          (600, 150), font=60, id="mmContinue", active=False, target=M, caption_id="mmContinueText")),
            bottom(button("ContinueRewardedButton_Challenge", "CONTINUE", "EnterMatrixModeRewarded", GREEN, BOTTOM,
                          (0, 60), (600, 150), font=60, id="mmRewarded", active=False, target=M,
                          caption_id="mmRewardedText", extra=[ad_badge()])),
            obj("EventComplete", [rect(BOTTOM, (0, 50), (760, 290), pivot=(0.5, 0))], [
                text("Caption", "EVENT COMPLETE!", 64, TOP, (0, -55), (760, 100), color=GREEN),
                remaining_time("NEXT EVENT IN", "mmNextEventTime", -175),
            ], active=False, id="mmComplete"),
        ], size=(920, 1200)),
    ], "matrixChallenge")
    challenge["children"][1]["children"][1]["components"][0]["pivot"] = [1, 1]

    letsgo = view("View_LetsGoView", [
        backdrop(),
        card([
            text("Title", "DODGE EVENT", 72, TOP, (0, -90), (860, 130), color=GOLD),
            text("Subtitle", "Five dodge challenges. Win a new weapon!", 46, TOP, (0, -250), (820, 150),
                 color=WHITE, bold=False),
            bottom(button("Button_LetsGo", "LET'S GO!", "LetsGoButtonClicked", GREEN, BOTTOM, (0, 190), (600, 150),
                          font=64, target=M)),
            bottom(button("Button_LetsGoNoThanks", "No thanks", "HideLetsGoView", "#00000000", BOTTOM, (0, 60),
                          (480, 100), font=44, caption_color=GREY, sprite=None, target=M)),
        ], size=(920, 760)),
    ], "mmLetsGo")

    weapons = [obj(w, [rect(STRETCH)], [
        obj("Icon", [rect(CENTER, (0, 40), (300, 120)), image(GOLD, "Rounded")]),
        text("Name", display_name(w), 70, CENTER, (0, -110), (860, 100), color=WHITE),
    ], active=False, id="mmPrize" + w) for w in MATRIX_PRIZES]
    weapon = view("View_MatrixWeapon", [
        backdrop(),
        card([
            text("Title", "NEW WEAPON UNLOCKED!", 60, TOP, (0, -100), (880, 150), color=GREEN),
            obj("Prizes", [rect(CENTER, (0, 40), (900, 400))], weapons),
            bottom(button("Button_MatrixTakeWeapon", "TAKE IT", "TakeWeapon", GREEN, BOTTOM, (0, 70), (600, 150),
                          font=64, target=M)),
        ], size=(920, 900)),
    ], "mmWeapon")
    money = view("View_MatrixBonusMoney", [
        backdrop(),
        card([
            text("Title", "BONUS!", 110, TOP, (0, -110), (900, 150), color=GOLD),
            text("Amount", "+25000", 110, CENTER, (0, 20), (800, 150), color=WHITE),
            bottom(button("Button_MatrixTakeMoney", "TAKE IT", "TakeMoney", GREEN, BOTTOM, (0, 70), (600, 150),
                          font=64, target=M)),
        ], size=(920, 760)),
    ], "mmMoney")
    not_open = view("PopupEventNotExist", [
        backdrop(),
        card([
            text("Title", "-", 80, TOP, (0, -80), (860, 120), color=GOLD, id="mmPopupTitle"),
            text("Message", "-", 46, CENTER, (0, 60), (820, 220), color=WHITE, bold=False, id="mmPopupMessage"),
            remaining_time("OPENS IN", "mmOpensInTime", 120, BOTTOM),
            button("Button_PopupClose", "\u2716", "Toggle_MatrixModeNotExistPopUp", PANEL, TOP_RIGHT, (-30, -30),
                   (100, 100), font=44, sprite="Circle", target=M, argument=False),
        ], size=(860, 720)),
    ], "mmNotOpen")
    for child in not_open["children"][1]["children"]:
        if child["name"] == "Button_PopupClose":
            child["components"][0]["pivot"] = [1, 1]

    manager = {"type": "MatrixModeManager", "NoThanksButton": "mmLetsGoClose",
               "EventCompleteGO": "mmComplete", "View_Weapon": "mmWeaponView",
               "Weapons": ["mmPrize" + w for w in MATRIX_PRIZES], "MatrixModeButton": "mmButton",
               "View_LetsGoView": "mmLetsGoView", "NotYetPopUp": "mmNotOpenView", "View_BonusMoney": "mmMoneyView",
               "MatrixMode_NotThereYet": "mmLocked", "Text_MatrixModeStartLevel": "mmStartLevel",
               "Text_PopUpMessage": "mmPopupMessage", "Text_PopUpTitle": "mmPopupTitle",
               "MatrixModeEventName": "mmEventName", "Text_JoinButtonFee": "mmJoinFee",
               "Text_ContinueButton": "mmContinueText", "Text_ContinueRewardedButton": "mmRewardedText",
               "JoinButton_Challenge": "mmJoin", "ContinueButton_Challenge": "mmContinue",
               "ContinueRewardedButton_Challenge": "mmRewarded", "MatrixModeChallenge": "matrixChallengeView",
               "ChallengeUIs": ["mmRow%d" % i for i in range(5)], "View_GameOver": "gameOverView"}
    del manager["NoThanksButton"]
    MENU_BUTTONS.extend([menu, locked])
    return obj("MatrixEvent", [rect(STRETCH), manager], [letsgo, challenge, weapon, money, not_open], id=M)


# --- The daily login: the start screen's button and the seven-day popup ---------------------------------
def daily_login():
    D = "dailyLogin"
    right = ([1, 0.5], [1, 0.5])
    menu = button("DailyRewardButton", "DAILY REWARD", "Show_DailyLoginPopUp", BLUE, right, (-40, 180), (320, 130),
                  font=36, id="dlButton", active=False, target=D, extra=[
                      obj("Exclamation", [rect(([1, 1], [1, 1]), (-6, -6), (56, 56)), image(RED, "Circle")], [
                          obj("Mark", [rect(STRETCH), label("!", 40, WHITE)]),
                      ], active=False, id="dlExclamation")])
    menu["components"][0]["pivot"] = [1, 0.5]

    def kinds(size):
        return [
            obj("Hat", [rect(STRETCH)], [obj("Crown", [rect(CENTER, (0, -10), (size, size * 0.6)), image(ORANGE, "Rounded")]),
                                         obj("Top", [rect(CENTER, (0, size * 0.25), (size * 0.6, size * 0.4)),
                                                     image(ORANGE, "Rounded")])]),
            obj("Skin", [rect(STRETCH)], [obj("Head", [rect(CENTER, (0, size * 0.2), (size * 0.4, size * 0.4)),
                                                       image(GOLD, "Circle")]),
                                          obj("Body", [rect(CENTER, (0, -size * 0.25), (size * 0.6, size * 0.45)),
                                                       image(GOLD, "Rounded")])], active=False),
            obj("Gun", [rect(STRETCH)], [obj("Body", [rect(CENTER, (0, 0), (size, size * 0.35)), image(GREY, "Rounded")]),
                                         obj("Grip", [rect(CENTER, (-size * 0.25, -size * 0.3), (size * 0.2, size * 0.4)),
                                                      image(GREY, "Rounded")])], active=False),
            obj("Coin", [rect(STRETCH)], [obj("Disc", [rect(CENTER, (0, 0), (size * 0.8, size * 0.8)), image(GOLD, "Circle")], [
                obj("Sign", [rect(STRETCH), label("$", int(size * 0.5), "#FFF3C4")])])], active=False),
        ]

    days = []
    for i in range(7):
        d = "dlDay%d" % i
        x = (i % 4) * 200 - 300 if i < 4 else (i - 4) * 200 - 200
        y = 150 if i < 4 else -90
        days.append(obj("Day%d" % (i + 1), [
            rect(CENTER, (x, y), (180, 220)), image("#3A4466", "Rounded"),
            {"type": "DailyRewardButtonUI", "id": d, "icon": d + "Icon"},
        ], [
            obj("Icon", [rect(CENTER, (0, 10), (120, 120))], kinds(110), id=d + "Icon"),
            obj("Claimed", [rect(STRETCH), image("#2ECC71B3", "Rounded")], [
                obj("Mark", [rect(STRETCH), label("\u2714", 90, WHITE)]),
            ], active=False),
            obj("Number", [rect(BOTTOM, (0, 8), (160, 50)), label(str(i + 1), 40, WHITE)]),
        ]))

    claim = button("Button_DailyOpenReward", "CLAIM", "OpenRewardPopUp", GREEN, BOTTOM, (0, 60), (600, 150), font=64,
                   id="dlClaim", target=D)
    claim["components"][0]["pivot"] = [0.5, 0]
    countdown = obj("Countdown", [rect(BOTTOM, (0, 60), (600, 150), pivot=(0.5, 0)), image("#3A4466", "Pill")], [
        obj("Time", [rect(STRETCH), label("00:00:00", 64, WHITE, id="dlCountdownText")]),
    ], active=False, id="dlCountdown")
    days_page = obj("Days", [rect(STRETCH)], days + [claim, countdown], id="dlDays")

    take = button("Button_DailyClaim", "TAKE IT", "ClaimDailyReward", GREEN, BOTTOM, (0, 60), (600, 150), font=64,
                  target=D)
    take["components"][0]["pivot"] = [0.5, 0]
    icons = kinds(260)
    ids = ["dlRewardHat", "dlRewardSkin", "dlRewardGun", "dlRewardCoin"]
    for icon, id in zip(icons, ids):
        icon["id"] = id
    reward_page = obj("Reward", [rect(STRETCH)], [
        obj("Icon", [rect(CENTER, (0, 120), (300, 300))], icons),
        obj("Name", [rect(CENTER, (0, -110), (800, 80)), label("-", 56, WHITE, id="dlRewardName")]),
        obj("Money", [rect(CENTER, (0, -110), (800, 100)), label("0", 84, GOLD, id="dlMoneyText")], active=False,
            id="dlMoney"),
        take,
    ], active=False, id="dlReward")

    close = button("Button_DailyClose", "\u2716", "Close_DailyLoginPopUp", PANEL, TOP_RIGHT, (-30, -30), (100, 100),
                   font=44, sprite="Circle", target=D)
    close["components"][0]["pivot"] = [1, 1]
    popup = view("View_DailyLogin", [
        backdrop(),
        card([
            text("Title", "DAILY REWARD", 84, TOP, (0, -70), (760, 110), color=GOLD),
            close, days_page, reward_page,
        ], size=(920, 900)),
    ], "dlPopup")

    manager = {"type": "DailyRewardManager", "dayButtonList": ["dlDay%d" % i for i in range(7)],
               "dailyLogin_UI": "dlPopupView", "dailyLoginDays_UI": "dlDays", "dailyLoginReward_UI": "dlReward",
               "claimButton": "dlClaim", "countdownButton": "dlCountdown", "countDownText": "dlCountdownText",
               "rewardHatIcon": "dlRewardHat", "rewardSkinIcon": "dlRewardSkin", "rewardGunIcon": "dlRewardGun",
               "rewardCoinIcon": "dlRewardCoin", "rewardUI_Name": "dlRewardName", "moneyText": "dlMoneyText",
               "menuButton": "dlButton", "ExclamationImage": "dlExclamation"}
    MENU_BUTTONS.append(menu)
    return obj("DailyLogin", [rect(STRETCH), manager], [popup], id=D)


# --- The weekly quest: the start screen's bar, its prize and info popups, the HUD's bullet timer -----------
def quest_event():
    Q = "questEvent"
    # On the right, clear of the store's menu and the events' buttons down the left side.
    bar = obj("View_QuestEvent", [rect(TOP_RIGHT, (-30, -330), (680, 150), pivot=(1, 0.5)),
                                  image(PANEL, "Rounded", raycast=True),
                                  {"type": "Button", "onClick": [{"target": Q, "message": "ShowCurrentQuest"}]}], [
        obj("Name", [rect(TOP_LEFT, (24, -10), (420, 60), pivot=(0, 1)),
                     label("-", 40, GOLD, align="MiddleLeft", id="qName")]),
        obj("Next", [rect(TOP_RIGHT, (-24, -10), (220, 60), pivot=(1, 1)),
                     label("NEXT PRIZE", 30, GREY, align="MiddleRight")]),
        obj("Prize", [rect(BOTTOM_LEFT, (464, 16), (192, 60), pivot=(0, 0)),
                      label("-", 40, WHITE, align="MiddleRight", id="qNextPrize")]),
        obj("Bar", [rect(BOTTOM_LEFT, (24, 22), (420, 48), pivot=(0, 0)), image(PANEL_SOFT, "Pill")], [
            obj("Fill", [rect(STRETCH, (0, 0), (-10, -10)),
                         image(GREEN, None, id="qFill", imageType="Filled", fillMethod="Horizontal", fillOrigin=0,
                               fillAmount=0.0)]),
            obj("Progress", [rect(STRETCH), label("0/0", 34, WHITE, id="qProgress")]),
        ]),
        obj("Lock", [rect(STRETCH), image("#141B33E6", "Rounded", raycast=True)], [
            obj("Text", [rect(STRETCH), label("-", 44, GREY, id="qUnlocksAt")]),
        ], active=False, id="qLock"),
    ], active=False, id="qBar")

    def bottom(b):
        b["components"][0]["pivot"] = [0.5, 0]
        return b

    prize = view("View_QuestPrize", [
        backdrop(),
        card([
            text("Title", "QUEST PRIZE!", 96, TOP, (0, -90), (860, 130), color=GOLD),
            text("Amount", "-", 110, CENTER, (0, 20), (800, 150), color=WHITE, id="qPrizeAmount"),
            bottom(button("Button_QuestPrizeClose", "TAKE IT", "ClosePopups", GREEN, BOTTOM, (0, 70), (600, 150),
                          font=64, target=Q)),
        ], size=(920, 700)),
    ], "qPrize")
    info = view("View_QuestInfo", [
        backdrop(),
        card([
            text("Title", "-", 84, TOP, (0, -90), (860, 120), color=GOLD, id="qInfoName"),
            text("Objective", "-", 48, TOP, (0, -230), (820, 140), color=WHITE, bold=False, id="qInfoObjective"),
            bottom(button("Button_QuestInfoClose", "LET'S GO!", "InfoJoinClicked", GREEN, BOTTOM, (0, 70), (600, 150),
                          font=64, target=Q)),
        ], size=(920, 600)),
    ], "qInfo")
    welcome = view("View_QuestWelcome", [
        backdrop(),
        card([
            text("Quest", "-", 72, TOP, (0, -120), (860, 200), color=GOLD, id="qWelcomeQuest"),
            text("Welcome", "-", 42, TOP, (0, -300), (820, 150), color=WHITE, bold=False, id="qWelcomeText"),
            obj("GrandPrize", [rect(CENTER, (0, -40), (760, 130))], [
                obj("Caption", [rect(TOP, (0, -25), (760, 50)), label("GRAND PRIZE", 38, GREY)]),
                obj("Prize", [rect(BOTTOM, (0, 30), (760, 70)), label("-", 60, GOLD, id="qWelcomePrize")]),
            ]),
            obj("NextQuest", [rect(CENTER, (0, -180), (760, 130))], [
                obj("Caption", [rect(TOP, (0, -25), (760, 50)), label("NEXT QUEST IN", 38, GREY)]),
                obj("Time", [rect(BOTTOM, (0, 30), (760, 70)), label("00:00:00", 60, WHITE, id="qWelcomeCountdown")]),
            ]),
            bottom(button("Button_QuestWelcomeJoin", "JOIN", "ButtonClicked", GREEN, BOTTOM, (0, 70), (600, 150),
                          font=64, target="qWelcome")),
        ], size=(920, 1000)),
    ], "qWelcome", components=[{"type": "PopUpQuestWelcomeUI", "Popup": "qWelcomeView",
                                "Text_CurrentQuest": "qWelcomeQuest", "Text_Welcome": "qWelcomeText",
                                "Text_GrandPrize": "qWelcomePrize", "Text_Countdown": "qWelcomeCountdown"}])
    bullets = obj("InfiniteBullets", [rect(BOTTOM_LEFT, (40, 230), (300, 90), pivot=(0, 0)), image(GOLD, "Pill")], [
        obj("Timer", [rect(STRETCH), label("00:00", 50, "#141B33", id="qBulletsText")]),
    ], active=False, id="qBullets")
    manager = {"type": "QuestEventManager", "View_QuestEvent": "qBar", "SliderFill": "qFill",
               "Text_QuestName": "qName", "Text_NextPrize": "qNextPrize", "Text_CurrentProgress": "qProgress",
               "Text_QuestUnlocksAt": "qUnlocksAt", "LockBanner": "qLock", "View_Prize": "qPrizeView",
               "View_Info": "qInfoView", "Text_PrizeAmount": "qPrizeAmount", "Text_InfoQuestName": "qInfoName", "Text_InfoObjective": "qInfoObjective",
               "InfiniteBulletsUI": "qBullets", "InfiniteBulletsText": "qBulletsText", "View_Welcome": "qWelcomeView"}
    MENU_BUTTONS.append(bar)
    return obj("QuestEvent", [rect(STRETCH), manager], [bullets, prize, info, welcome], id=Q)


def money_counter():
    """The HUD money counter, over every screen so the coins have somewhere to land."""
    return obj("MoneyCounter", [rect(TOP_LEFT, (30, -30), (300, 96), pivot=(0, 1)), image(PANEL, "Pill"),
                                {"type": "CollectionUpdater", "CollectibleImageTransform": "hudCoinIcon",
                                 "CoinTextGUI": "hudMoneyText", "CountUpSeconds": 0.5}], [
        obj("Coin", [rect(([0, 0.5], [0, 0.5]), (50, 0), (76, 76), id="hudCoinIcon"), image(GOLD, "Circle")], [
            obj("Inner", [rect(STRETCH, (0, 0), (-16, -16)), image("#E0A820", "Circle")]),
            obj("Sign", [rect(STRETCH), label("$", 44, "#FFF3C4")]),
        ]),
        obj("Amount", [rect(STRETCH, (50, 0), (-110, 0)), label("0", 50, WHITE, align="MiddleLeft",
                                                               id="hudMoneyText")]),
    ], id="moneyCounter")


def screens():
    manager = {
        "type": "UIManager", "id": "uimanagerBehaviour",
        "View_TapToRun": "tapToRunView", "View_GameHUD": "hudView", "View_BulletsUI": "bulletsViewView",
        "View_DragToShoot": "dragToShootView", "View_GameFinished": "gameFinishedView",
        "View_GameOver": "gameOverView", "View_GameOverHostage": "gameOverHostageView",
        "View_NewHat": "newHatView", "View_MoneyEarned": "moneyEarnedView",
        "NormalClaim": "normalClaim", "Button_GameFinished_Claim": "claimButton",
        "Button_GameFinished_NoThanks": "noThanksButton", "Button_GameFinished_NextLevel": "nextLevelButton",
        "Text_Claimx3": "textClaimx3",
        "View_GiftOpen": "giftOpenView", "View_CharacterNew": "characterNewView",
        "SlidingClaim": "slidingClaim", "RotatingClaim": "rotatingClaim", "MonopolyClaim": "monopolyClaim",
        "CardsClaim": "cardsClaim", "CardsClaimStraight": "straightClaim",
        "SlidingClaimUpdater": "slidingUpdater", "RotatingClaimUpdater": "rotatingUpdater", "Monopoly": "monopoly",
        "RewardedCardsUpdater": "cardsUpdater", "RewardedCardsUpdaterStraight": "straightUpdater",
        "Button_GameFinished_Claim_Sliding": "claimSlidingButton",
        "Button_GameFinished_Claim_Rotating": "claimRotatingButton",
        "Button_GameFinished_Claim_Monopoly": "claimMonopolyButton",
        "Button_GameFinished_Claim_Cards": "cardsButton", "Button_GameFinished_Claim_Cards_Straight": "straightButton",
        "DeathMachineGun": "dmg", "DeathMachineGun_NewStore": "dmgNewStore",
        "MarketAndSettings": "marketAndSettings",
        "settingsBGGO": "settingsPanel", "butonSoundGO": "soundToggle", "butonVibrationGO": "vibrationToggle",
        "TapToRunText": "tapToRunText",
        "GoAmmoReloadButton": "reloadButton", "GoAmmoReloadShinyButton": "reloadShinyButton",
        "DodgeTimer": "dodgeTimer", "Text_DodgeTimer": "dodgeText", "Image_DodgeTimer": "dodgeFill",
        "TextAmmo": "textAmmo", "LevelProgressUIGO": "levelProgress", "ShootAssistRing": "shootAssistRing",
        "View_DontKillHostage": "dontKillHostage",
        # Open at the start, so the first toggle of the scene closes the panel.
        "settingsButonMini": True,
    }
    pause = {"type": "PauseMenu", "PauseButton": "pauseButton", "View_Pause": "pauseView",
             "SoundToggle": "pauseSoundToggle", "VibrationToggle": "pauseVibrationToggle"}
    replay = {"type": "DodgeReplay", "ReplayButton": "replayButton", "SettingsToggle": "autoReplayToggle"}
    colour_safe = {"type": "ColourSafeLook", "HostageWarning": "dontKillHostageImage",
                   "SettingsToggle": "colourSafeToggle", "PauseToggle": "pauseColourSafeToggle"}
    store_screens.use(sys.modules[__name__])
    manager.update(store_screens.MANAGER_FIELDS)
    market_screens.use(sys.modules[__name__])
    manager.update(market_screens.MANAGER_FIELDS)
    # The events' start-screen buttons go with the start screen when the run begins.
    manager["EventButtons"] = "eventButtons"
    events = [matrix_event(), daily_login(), quest_event()]
    MENU_BUTTONS.append(market_screens.entry())
    children = ([hud(), tornado_offer()] + start_screen() + [menu_buttons()] + fail_screens() + offers() +
                [character_new(), gift_screen()] + success_screen() + store_screens.store_screens() + events +
                market_screens.market_screens() +
                [money_counter(), pause_panel()])
    manager["LevelColorPanels"] = list(LEVEL_PANELS)
    return {"id": "uimanager", "name": "Screens", "components": [rect(STRETCH), manager, pause, colour_safe, replay],
            "children": children}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "data", "resources", "UI", "Screens.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump(screens(), f, indent=2, ensure_ascii=False)
        f.write("\n")
    print(out)
    print(market_screens.write_content(root))


if __name__ == "__main__":
    main()
