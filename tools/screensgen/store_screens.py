"""The store's part of the screens: the upgrade buttons (the start screen's and the
store home's), the store's home page with its menu and pages, and the upgrade
landing. screensgen.py places these and binds them to the screen manager."""

# The layout helpers and colours are screensgen's own; it hands its module over
# (use(module)) before asking for the parts, so both files draw alike.
_NAMES = ("BLUE", "BOTTOM", "CENTER", "GOLD", "GREEN", "GREY", "ORANGE", "PANEL", "RED", "STRETCH", "TOP", "TOP_LEFT",
          "WHITE", "ad_badge", "backdrop", "button", "card", "image", "label", "obj", "rect", "text", "view")


def use(module):
    globals().update({n: getattr(module, n) for n in _NAMES})


INK = "#141B33"


def upgrade_button(prefix, kind, title, message, x, target, color):
    """One upgrade: its title, the level, and two faces (the price, the video)."""
    p = prefix + kind
    faces = [
        obj("PriceFace", [rect(BOTTOM, (0, 48), (250, 68)), image("#00000055", "Pill")], [
            obj("Coin", [rect(([0, 0.5], [0, 0.5]), (40, 0), (56, 56)), image(GOLD, "Circle")], [
                obj("Sign", [rect(STRETCH), label("$", 34, "#FFF3C4")]),
            ]),
            obj("Price", [rect(STRETCH, (30, 0), (-70, 0)), label("600", 46, WHITE, id=p + "PriceText")]),
        ], id=p + "Price"),
        obj("RewardedFace", [rect(BOTTOM, (0, 48), (250, 68)), image(GOLD, "Pill")], [
            obj("Caption", [rect(STRETCH), label("\u25B6 FREE", 40, INK)]),
        ], active=False, id=p + "Rewarded"),
    ]
    children = [
        obj("Title", [rect(TOP, (0, -36), (290, 52)), label(title, 40, WHITE)]),
        obj("Level", [rect(TOP, (0, -84), (290, 44)), label("LEVEL 1", 32, GOLD, id=p + "LevelText")]),
    ]
    if kind == "Dodge":
        children.append(obj("Total", [rect(TOP, (0, -124), (290, 40)), label("35", 32, WHITE, bold=False,
                                                                              id=p + "TotalText")]))
    children += faces
    return obj("Upgrade" + kind, [rect(BOTTOM, (x, 14), (310, 232), pivot=(0.5, 0)), image(color, "Rounded", raycast=True),
                                  {"type": "Button", "id": p + "Button",
                                   "onClick": [{"target": target, "message": message}]},
                                  {"type": "UIEffect", "effectMode": "Grayscale", "effectFactor": 0}],
               [obj("Caption", [rect(STRETCH)], children)], id=p + "Object")


def upgrade_row(prefix, name, active=True, pos=(0, 0)):
    """The three upgrade buttons in a row, with the behaviour that runs them."""
    target = prefix + "Upgrades"
    fields = {"type": "UpgradeButtons"}
    for kind, short in (("Ammo", "Ammo"), ("Dodge", "DodgeTime"), ("Income", "Income")):
        p = prefix + kind
        fields["buttonUpgrade" + short] = p + "Button"
        fields["goUpgrade" + short + "Price"] = p + "Price"
        fields["goUpgrade" + short + "Rewarded"] = p + "Rewarded"
        fields["Text_" + short + "Level"] = p + "LevelText"
        fields["Text_" + short + "Price"] = p + "PriceText"
    fields["Text_DodgeTimeAmount"] = prefix + "DodgeTotalText"
    return obj(name, [rect(BOTTOM, pos, (1000, 400), pivot=(0.5, 0)), fields], [
        upgrade_button(prefix, "Ammo", "AMMO", "IncreaseAmmoLevel", -330, target, "#2F6FD6E6"),
        upgrade_button(prefix, "Dodge", "DODGE", "IncreaseDodgeTimeLevel", 0, target, "#7A45D6E6"),
        upgrade_button(prefix, "Income", "INCOME", "IncreaseIncomeLevel", 330, target, "#1E9E55E6"),
    ], active=active, id=target)


def start_upgrades():
    """The start screen's upgrade buttons (the old store's layout)."""
    return view("View_IncrementalIdle", [upgrade_row("idle", "Incremental")], "incrementalIdle", fade_only=True)


def menu_button(name, caption, message, y, color, id=None):
    return button(name, caption, message, color, TOP_LEFT, (30, y), (250, 110), font=40, target="storeManager",
                  sprite="Pill", id=id)


# The weapons page's items: (enumeration name, shown name, price, level, videos).
# A price or a video count above 0 is replaced by the remote value when the page starts.
STORE_WEAPONS = [("DesertEagle", "DESERT EAGLE", 0, 0, 0), ("Uzi", "UZI", 0, 5, 0), ("Shotgun", "SHOTGUN", 0, 0, 1),
                 ("AK47", "AK47", 1, 0, 0), ("Revolver", "REVOLVER", 0, 12, 0), ("M4A1", "M4A1", 1, 0, 0)]


def gun_drawing(color):
    """The weapon as the page draws it: barrel, body and grip."""
    return obj("Model", [rect(CENTER, (-40, 40), (170, 80)), image(color, "Rounded")], [
        obj("Barrel", [rect(([1, 0.5], [1, 0.5]), (45, 14), (90, 26)), image(color)]),
        obj("Grip", [rect(([0, 0], [0, 0]), (50, -36), (44, 80)), image(color, "Rounded")]),
    ])


def weapon_tile(i, item):
    name, shown, price, level, videos = item
    id = "storeGun%d" % i
    x, y = (-300 + 300 * (i % 3), -300 - 360 * (i // 3))
    overlays = [
        obj("SelectedImage", [rect(STRETCH), image("#2ECC7155", "Rounded")], [
            obj("Mark", [rect(TOP_LEFT, (40, -40), (50, 50)), image(GREEN, "Circle")], [
                obj("Dot", [rect(STRETCH, (0, 0), (-26, -26)), image(WHITE, "Circle")]),
            ]),
        ], active=False),
        obj("LockImage", [rect(STRETCH), image("#05070FCC", "Rounded")], [
            obj("Padlock", [rect(CENTER, (0, 40), (90, 80)), image(GREY, "Rounded")]),
            obj("Level", [rect(BOTTOM, (0, 30), (240, 60)), label(str(level or 1), 44, GOLD)]),
        ], active=False),
        obj("RewardedImage", [rect(BOTTOM, (0, 20), (240, 70)), image(GOLD, "Pill")], [
            obj("Count", [rect(STRETCH), label("0/1", 40, INK)]),
        ], active=False),
        obj("PriceImage", [rect(BOTTOM, (0, 20), (240, 70)), image("#00000088", "Pill")], [
            obj("Coin", [rect(([0, 0.5], [0, 0.5]), (34, 0), (44, 44)), image(GOLD, "Circle")]),
            obj("Amount", [rect(STRETCH, (24, 0), (-60, 0)), label("0", 38, WHITE)]),
        ], active=False),
    ]
    return obj(name, [rect(TOP, (x, y), (280, 340), pivot=(0.5, 1)), image("#2A3560E6", "Rounded", raycast=True),
                      {"type": "Button", "onClick": [{"target": id, "message": "ToggleButton"}]},
                      {"type": "StoreGunUI", "Name": name, "Price": price, "Level": level, "RewardedCount": videos}], [
        gun_drawing(GREY),
        obj("Name", [rect(BOTTOM, (0, 100), (270, 50)), label(shown, 34, WHITE)]),
    ] + overlays, id=id)


def weapons_list():
    stats = obj("Stats", [rect(BOTTOM, (0, 250), (860, 60))], [
        obj("Name", [rect(([0, 0.5], [0, 0.5]), (200, 0), (400, 60)), label("", 40, WHITE, id="storeGunName")]),
        obj("Ammo", [rect(([1, 0.5], [1, 0.5]), (-150, 0), (300, 60)), label("", 40, GOLD, id="storeGunAmmo")]),
    ])
    return obj("Weapons", [rect(STRETCH), {"type": "StoreButtonsUI", "Text_WeaponName": "storeGunName",
                                            "Text_WeaponAmmo": "storeGunAmmo"}],
               [weapon_tile(i, w) for i, w in enumerate(STORE_WEAPONS)] + [stats])


def store_page(name, id, title, children=()):
    page = view(name, [
        backdrop(),
        card([
            text("Title", title, 76, TOP, (0, -70), (860, 110), color=GOLD),
            obj("Money", [rect(TOP, (0, -170), (420, 80)), image("#00000066", "Pill")], [
                obj("Coin", [rect(([0, 0.5], [0, 0.5]), (44, 0), (60, 60)), image(GOLD, "Circle")], [
                    obj("Sign", [rect(STRETCH), label("$", 36, "#FFF3C4")]),
                ]),
                obj("Amount", [rect(STRETCH, (30, 0), (-90, 0)), label("0", 44, WHITE, id=id + "Money")]),
            ]),
        ] + list(children) + [
            button("Back", "BACK", "Back", BLUE, BOTTOM, (0, 60), (420, 130), font=52, target="storeManager"),
        ], size=(960, 1500), pos=(0, 20)),
    ], id)
    for b in page["children"][1]["children"][-1:]:
        b["components"][0]["pivot"] = [0.5, 0]
    return page


def store_home():
    """The new store's main menu on the start screen: the upgrades (or the god mode)
    and the buttons to the store's pages."""
    god = obj("GodMode", [rect(BOTTOM, (0, 40), (700, 300), pivot=(0.5, 0))], [
        button("GodModeButton", "GOD MODE", "GodModeButtonClicked", RED, CENTER, (0, 0), (680, 200), font=60,
               target="storeManager", button_id="godModeButton", extra=[ad_badge()]),
        obj("Timer", [rect(BOTTOM, (0, -20), (300, 90)), image(PANEL, "Pill")], [
            obj("Count", [rect(STRETCH), label("0:60", 50, WHITE, id="godModeTimerText")]),
        ], active=False, id="godModeTimer"),
    ], active=False, id="godMode")
    menu = obj("Menu_NewStore", [rect(TOP_LEFT, (0, -290), (320, 560), pivot=(0, 1), id="menuNewStore")], [
        menu_button("SkinsButton", "SKINS", "Show_Skins", 0, "#2F6FD6E6", id="storeSkinsButton"),
        menu_button("HatsButton", "HATS", "Show_Hats", -130, "#7A45D6E6", id="storeHatsButton"),
        menu_button("WeaponsButton", "WEAPONS", "Show_Guns", -260, ORANGE, id="storeGunsButton"),
        menu_button("DailyButton", "DAILY", "Show_DailyLogin", -390, "#1E9E55E6", id="storeDailyButton"),
    ])
    for b in menu["children"]:
        b["components"][0]["pivot"] = [0, 1]
    home = view("View_Home", [menu, upgrade_row("home", "HomeUpgrades"), god], "storeHome", fade_only=True)
    return home


def store_manager():
    return {"type": "StoreManager", "View_Home": "storeHomeView", "View_Skins": "storeSkinsView",
            "View_Hats": "storeHatsView", "View_Guns": "storeGunsView", "View_DailyLogin": "storeDailyView",
            "Text_Money": "storeGunsMoney", "goGodMode": "godMode", "godModeCountDownTimer": "godModeTimer",
            "buttonGodModeButton": "godModeButton", "Text_GodModeTimer": "godModeTimerText",
            "HomeUpgrades": "homeUpgrades", "Button_Skins": "storeSkinsButton", "Button_Hats": "storeHatsButton",
            "Button_Guns": "storeGunsButton", "Button_DailyLogin": "storeDailyButton"}


def store_landing():
    def paid(name, color, x, id):
        return obj(name, [rect(BOTTOM, (x, 330), (400, 220)), image(color, "Rounded", raycast=True),
                          {"type": "Button", "id": id + "Button",
                           "onClick": [{"target": "storeLandingPanel", "message": name + "Clicked"}]}], [
            obj("Feature", [rect(TOP, (0, -20), (380, 80)), label("+1", 46, WHITE, id=id + "Feature")]),
            obj("Price", [rect(BOTTOM, (0, 24), (260, 80)), image("#00000055", "Pill")], [
                obj("Coin", [rect(([0, 0.5], [0, 0.5]), (40, 0), (54, 54)), image(GOLD, "Circle")]),
                obj("Amount", [rect(STRETCH, (30, 0), (-70, 0)), label("600", 44, WHITE, id=id + "Price")]),
            ]),
        ])
    landing = view("View_StoreLanding", [
        backdrop(),
        card([
            text("Title", "UPGRADES", 84, TOP, (0, -90), (900, 120), color=GOLD),
            obj("BigButton", [rect(TOP, (0, -230), (760, 420), pivot=(0.5, 1)),
                              image(GREEN, "Rounded", raycast=True, id="landingBigImage"),
                              {"type": "Button", "id": "landingBigButton",
                               "onClick": [{"target": "storeLandingPanel", "message": "BigButtonClicked"}]}], [
                obj("Feature", [rect(BOTTOM, (0, 40), (720, 100)), label("+1", 56, WHITE,
                                                                          id="landingBigFeature")]),
                ad_badge(),
            ]),
            paid("RedButton", RED, -220, "landingRed"),
            paid("YellowButton", "#E0A820", 220, "landingYellow"),
            button("NoThanks", "No thanks", "NoThanksClicked", "#00000000", BOTTOM, (0, 120), (480, 100), font=46,
                   caption_color=GREY, sprite=None, target="storeLandingPanel"),
        ], size=(920, 1300), pos=(0, 40)),
    ], "storeLandingPanel", components=[{
        "type": "StoreLanding", "id": "storeLanding",
        "Image_StoreLandingBigButton": "landingBigImage",
        "Text_StoreLanding_BigButton_Feature": "landingBigFeature",
        "Text_StoreLanding_RedButton_Feature": "landingRedFeature",
        "Text_StoreLanding_YellowButton_Feature": "landingYellowFeature",
        "Text_StoreLanding_RedButton_Price": "landingRedPrice",
        "Text_StoreLanding_YellowButton_Price": "landingYellowPrice",
        "BigButton": "landingBigButton", "RedButton": "landingRedButton", "YellowButton": "landingYellowButton",
        "noThanksInstant": False}])
    return landing


def store_screens():
    """Everything above, in drawing order: the start screen's upgrades, the store
    (its home page under its pages) and the landing."""
    store = obj("Store", [rect(STRETCH), store_manager()], [
        store_home(),
        store_page("View_Skins", "storeSkins", "SKINS"), store_page("View_Hats", "storeHats", "HATS"),
        store_page("View_Guns", "storeGuns", "WEAPONS", [weapons_list()]), store_page("View_DailyLogin", "storeDaily", "DAILY"),
    ], id="storeManager")
    return [start_upgrades(), store, store_landing()]


# The screen manager's fields these parts fill.
MANAGER_FIELDS = {"View_IncrementalIdle": "incrementalIdleView", "View_StoreLanding": "storeLandingPanelView",
                  "Menu_NewStore": "menuNewStore"}
