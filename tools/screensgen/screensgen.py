#!/usr/bin/env python3
"""Writes data/resources/UI/Screens.json: the start screen, the HUD, the fail
screens, the level-end offers and the success screen, with the screen manager on
the root. Edit the layout here and run it again (python3 tools/screensgen/screensgen.py)."""
import json
import os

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


def rect(anchor=STRETCH, pos=(0, 0), size=(0, 0), pivot=None):
    r = {"type": "RectTransform", "anchorMin": anchor[0], "anchorMax": anchor[1],
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def obj(name, components, children=(), active=True, id=None):
    o = {}
    if id:
        o["id"] = id
    o["name"] = name
    if not active:
        o["active"] = False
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
           id=None, active=True, argument=None, caption_color=WHITE, sprite="Pill", extra=(), button_id=None):
    call = {"target": "uimanager", "message": message}
    if argument is not None:
        call["argument"] = argument
    b = {"type": "Button", "onClick": [call]}
    if button_id:
        b["id"] = button_id
    children = [obj("Caption", [rect(STRETCH), label(caption, font, caption_color)])]
    children.extend(extra)
    return obj(name, [rect(anchor, pos, size), image(color, sprite, raycast=True), b], children,
               active=active, id=id)


def view(name, children, id, active=False, components=(), fade_only=False, **events):
    v = {"type": "View", "id": id + "View"}
    if fade_only:
        v["showTransition"] = {"fade": True, "scaleFrom": 1.0}
        v["hideTransition"] = {"fade": True, "scaleFrom": 1.0}
    for k, target in events.items():
        v[k] = [{"target": "uimanager", "message": target}]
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

    dodge = obj("DodgeTimer", [
        rect(TOP, (0, -420), (230, 230)),
        {"type": "DodgeTimerUI", "Text_DodgeTimer": "dodgeText", "Image_DodgeTimer": "dodgeFill",
         "duration": 5.0, "initialDuration": 5.0},
    ], [
        obj("Ring", [rect(STRETCH), image(PANEL, "Circle")]),
        obj("Fill", [rect(STRETCH, (0, 0), (-24, -24)),
                     image("#FFEB04", "Circle", id="dodgeFill", imageType="Filled", fillMethod="Radial360",
                           fillOrigin=2, fillAmount=1.0)]),
        obj("Inner", [rect(STRETCH, (0, 0), (-60, -60)), image(PANEL, "Circle")]),
        obj("Seconds", [rect(STRETCH), label("5", 84, WHITE, id="dodgeText")]),
        text("Caption", "DODGE!", 40, BOTTOM, (0, -40), (400, 60), color=GOLD),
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

    hostage = obj("View_DontKillHostage", [rect(TOP, (0, -330), (900, 110)), image(RED + "E6", "Pill")], [
        obj("Caption", [rect(STRETCH), label("DON'T SHOOT THE HOSTAGE!", 52, WHITE)]),
    ], active=False, id="dontKillHostage")

    ring = obj("ShootAssistRing", [rect(CENTER, (0, 0), (360, 360)), image("#FFFFFF33", "Circle")], [
        obj("Inner", [rect(STRETCH, (0, 0), (-24, -24)), image("#00000000", "Circle")]),
    ], active=False, id="shootAssistRing")

    return view("View_GameHUD", [progress, dodge, hostage, ring, ammo], "hudView", active=True, fade_only=True)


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
            obj("Caption", [rect(([0, 0.5], [0, 0.5]), (150, 0), (240, 80)), label(caption, 38, WHITE,
                                                                                   align="MiddleLeft")]),
            obj("Switch", [rect(([1, 0.5], [1, 0.5]), (-90, 0), (140, 76)), image("#3A4466", "Pill", raycast=True),
                           {"type": "Toggle", "isOn": True, "graphic": id + "On",
                            "onValueChanged": [{"target": "uimanager", "message": message}]}], [
                obj("OffKnob", [rect(([0, 0.5], [0, 0.5]), (38, 0), (60, 60)), image(GREY, "Circle")]),
                obj("On", [rect(STRETCH), image(GREEN, "Pill", id=id + "On")], [
                    obj("Knob", [rect(([1, 0.5], [1, 0.5]), (-38, 0), (60, 60)), image(WHITE, "Circle")]),
                ]),
            ]),
        ], id=id)

    settings = obj("MarketAndSettings", [rect(TOP_RIGHT, (-40, -40), (440, 520), pivot=(1, 1))], [
        button("SettingsButton", "\u2699", "Toggle_SettingsButton", PANEL, TOP_RIGHT, (0, 0), (130, 130),
               font=76, sprite="Circle"),
        obj("SettingsPanel", [rect(TOP_RIGHT, (0, -150), (440, 300), pivot=(1, 1)), image(PANEL, "Rounded",
                                                                                         raycast=True)], [
            toggle("SoundButton", "SOUND", "Sound_Toggled", "soundToggle", -40),
            toggle("VibrationButton", "VIBRATION", "Vibration_Toggled", "vibrationToggle", -160),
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
            obj("Skull", [rect(CENTER, (0, 20), (260, 260)), image("#FFFFFF14", "Circle")], [
                obj("Mark", [rect(STRETCH), label("\u2716", 150, RED)]),
            ]),
            button("TryAgain", "TRY AGAIN", "GameOver_NoThanks", BLUE, BOTTOM, (0, 130), (640, 160), font=64),
        ], size=(920, 860)),
    ], "gameOver")
    for b in over["children"][1]["children"][-1:]:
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
            obj("Coin", [rect(CENTER, (0, 110), (220, 220)), image(GOLD, "Circle")], [
                obj("Inner", [rect(STRETCH, (0, 0), (-40, -40)), image("#E0A820", "Circle")]),
                obj("Sign", [rect(STRETCH), label("$", 120, "#FFF3C4")]),
            ]),
            text("Amount", "+5000", 110, CENTER, (0, -100), (800, 140), color=WHITE),
            button("TakeIt", "CLAIM", "EarnedMoney_TakeIt", GREEN, BOTTOM, (0, 190), (600, 150), font=64,
                   extra=[ad_badge()]),
            button("NoThanks", "No thanks", "EarnedMoney_NoThanks", "#00000000", BOTTOM, (0, 60), (480, 100),
                   font=44, caption_color=GREY, sprite=None),
        ], size=(920, 1000)),
    ], "moneyEarned", onHideFinished="Event_MoneyEarned_Hide_Finished")
    for b in money["children"][1]["children"][-2:]:
        b["components"][0]["pivot"] = [0.5, 0]
    return [hat, money]


def success_screen():
    finished = view("View_GameFinished", [
        backdrop(),
        card([
            text("Title", "LEVEL COMPLETE!", 84, TOP, (0, -110), (900, 120), color=GOLD),
            obj("Earned", [rect(TOP, (0, -300), (700, 170))], [
                obj("Coin", [rect(([0, 0.5], [0, 0.5]), (90, 0), (130, 130)), image(GOLD, "Circle")], [
                    obj("Inner", [rect(STRETCH, (0, 0), (-24, -24)), image("#E0A820", "Circle")]),
                    obj("Sign", [rect(STRETCH), label("$", 76, "#FFF3C4")]),
                ]),
                obj("Amount", [rect(STRETCH, (90, 0), (-180, 0)),
                               label("+0", 110, WHITE, id="textEarnedMoney")]),
            ]),
            obj("NormalClaim", [rect(BOTTOM, (0, 250), (700, 200), pivot=(0.5, 0))], [
                button("Button_GameFinished_Claim", "CLAIM x3", "Claimx3", GREEN, TOP, (0, 0), (680, 180),
                       font=66, id="claimButton", extra=[
                           obj("Amount", [rect(BOTTOM, (0, 18), (600, 50)),
                                          label("+0", 42, "#DFFFEA", id="textClaimx3")]),
                           ad_badge()]),
            ], id="normalClaim"),
            button("Button_GameFinished_NoThanks", "No thanks", "Claim_NoThanks", "#00000000", BOTTOM, (0, 120),
                   (480, 100), font=46, caption_color=GREY, sprite=None, id="noThanksButton", active=False),
            button("Button_GameFinished_NextLevel", "NEXT LEVEL", "NextLevel", BLUE, BOTTOM, (0, 120), (640, 160),
                   font=64, id="nextLevelButton", active=False),
        ], size=(920, 1000)),
    ], "gameFinished", components=[{"type": "NoThanksUI", "NoThanksButton": "noThanksButton"}],
        onShowStarted="UpdateEarnedText")
    claim = finished["children"][1]["children"][2]["children"][0]
    claim["components"][0]["pivot"] = [0.5, 1]
    claim["children"][0]["components"][0]["sizeDelta"] = [0, -60]
    claim["children"][0]["components"][0]["anchorMin"] = [0, 0.3]
    claim["children"][0]["components"][0]["anchorMax"] = [1, 1]
    for b in finished["children"][1]["children"][3:]:
        b["components"][0]["pivot"] = [0.5, 0]

    drag = view("View_DragToShoot", [
        text("Prompt", "DRAG TO AIM, HOLD TO SHOOT", 60, BOTTOM, (0, 520), (1000, 100), color=WHITE),
    ], "dragToShoot", fade_only=True)
    return [finished, drag]


def screens():
    manager = {
        "type": "UIManager", "id": "uimanagerBehaviour",
        "View_TapToRun": "tapToRunView", "View_GameHUD": "hudView", "View_BulletsUI": "bulletsViewView",
        "View_DragToShoot": "dragToShootView", "View_GameFinished": "gameFinishedView",
        "View_GameOver": "gameOverView", "View_GameOverHostage": "gameOverHostageView",
        "View_NewHat": "newHatView", "View_MoneyEarned": "moneyEarnedView",
        "NormalClaim": "normalClaim", "Button_GameFinished_Claim": "claimButton",
        "Button_GameFinished_NoThanks": "noThanksButton", "Button_GameFinished_NextLevel": "nextLevelButton",
        "Text_Claimx3": "textClaimx3", "Text_EarnedMoney": "textEarnedMoney",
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
    children = [hud()] + start_screen() + fail_screens() + offers() + success_screen()
    manager["LevelColorPanels"] = list(LEVEL_PANELS)
    return {"id": "uimanager", "name": "Screens", "components": [rect(STRETCH), manager], "children": children}


def main():
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = os.path.join(root, "data", "resources", "UI", "Screens.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        json.dump(screens(), f, indent=2, ensure_ascii=False)
        f.write("\n")
    print(out)


if __name__ == "__main__":
    main()
