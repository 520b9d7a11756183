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


# The skins page: the default skin list, each with its terms (price, level, videos).
STORE_SKINS = [("fbi_mavi", 0, 0, 0), ("kill_bill", 0, 4, 0), ("neo", 0, 0, 2), ("trump", 9000, 0, 0),
               ("harley_quinn", 12000, 0, 0), ("joker", 0, 0, 3), ("cruella", 0, 8, 0), ("johnwick", 20000, 0, 0),
               ("hitman", 0, 15, 0)]
# The hats page: no hat first, then hats of every kind of term. A hat's price or
# video count above 0 is replaced by the remote value when the page starts.
STORE_HATS = [("None", 0, 0, 0), ("WitchHat", 0, 0, 1), ("CowboyHat2", 1, 0, 0), ("PirateHat", 0, 6, 0),
              ("Astronaut", 1, 0, 0), ("BaseballHat", 0, 0, 1), ("ChefHat", 0, 10, 0), ("CaptainHat", 1, 0, 0),
              ("MafiaHat", 0, 14, 0)]


def model_view(pos, size, yaw=0.0, pitch=0.0, padding=0.08):
    """The tile's 3D viewport: the store puts the item's model into it."""
    return obj("Model", [rect(TOP, pos, size, pivot=(0.5, 1)),
                         {"type": "ModelImage", "color": WHITE, "raycastTarget": False, "yaw": yaw, "pitch": pitch,
                          "padding": padding}])


def item_overlays(height, level):
    """The four states a tile shows over its item (one at a time, or none)."""
    return [
        obj("SelectedImage", [rect(STRETCH), image("#2ECC7140", "Rounded")], [
            obj("Mark", [rect(TOP_LEFT, (36, -36), (52, 52)), image(GREEN, "Circle")], [
                obj("Dot", [rect(STRETCH, (0, 0), (-26, -26)), image(WHITE, "Circle")]),
            ]),
        ], active=False),
        obj("LockImage", [rect(STRETCH), image("#05070FB8", "Rounded")], [
            # "LEVEL 12" on one line where the badges stand (the number is the first label: the button writes it).
            obj("Level", [rect(BOTTOM, (72, 22), (90, 60)), label(str(level or 1), 44, GOLD, align="MiddleLeft")]),
            obj("Caption", [rect(BOTTOM, (-62, 22), (150, 60)), label("Level", 28, GREY, align="MiddleRight")]),
            obj("Padlock", [rect(CENTER, (0, 50), (84, 110))], [
                obj("Shackle", [rect(TOP, (0, 0), (60, 76), pivot=(0.5, 1)), image(GREY, "Pill")]),
                obj("Inside", [rect(TOP, (0, -14), (32, 60), pivot=(0.5, 1)), image("#1A1F2E", "Pill")]),
                obj("Body", [rect(BOTTOM, (0, 0), (84, 66), pivot=(0.5, 0)), image(GREY, "Rounded")]),
                obj("Hole", [rect(BOTTOM, (0, 18), (14, 28), pivot=(0.5, 0)), image("#05070F", "Pill")]),
            ]),
        ], active=False),
        obj("RewardedImage", [rect(BOTTOM, (0, 16), (240, 66)), image(GOLD, "Pill")], [
            obj("Count", [rect(STRETCH, (24, 0), (-40, 0)), label("0/1", 40, INK)]),
            obj("Play", [rect(([0, 0.5], [0, 0.5]), (40, 0), (44, 44)), image(INK, "Circle")], [
                obj("Sign", [rect(STRETCH, (3, 0), (0, 0)), label("\u25B6", 24, GOLD)]),
            ]),
        ], active=False),
        obj("PriceImage", [rect(BOTTOM, (0, 16), (240, 66)), image("#000000A0", "Pill")], [
            # The amount first: the button writes the price into the first label it finds.
            obj("Amount", [rect(STRETCH, (24, 0), (-60, 0)), label("0", 38, WHITE)]),
            obj("Coin", [rect(([0, 0.5], [0, 0.5]), (34, 0), (44, 44)), image(GOLD, "Circle")], [
                obj("Sign", [rect(STRETCH), label("$", 28, "#FFF3C4")]),
            ]),
        ], active=False),
    ]


def item_tile(kind, id, name, price, level, videos, pos, size, model, caption=None):
    """One item of a store page: its viewport, its name, and its state overlays."""
    w, h = size
    # A pale glow behind the item, so a dark weapon or suit reads on the dark tile.
    glow = obj("Glow", [rect(TOP, (0, -10), (w - 40, w - 40), pivot=(0.5, 1)), image("#FFFFFF14", "Circle")])
    children = [glow, model]
    if caption:
        children.append(obj("Name", [rect(BOTTOM, (0, 92), (w - 16, 48)), label(caption, 32, WHITE)]))
    return obj(name, [rect(TOP, pos, size, pivot=(0.5, 1)), image("#2A3560E6", "Rounded", raycast=True),
                      {"type": "Button", "onClick": [{"target": id, "message": "ToggleButton"}]},
                      {"type": kind, "Name": name, "Price": price, "Level": level, "RewardedCount": videos}],
               children + item_overlays(h, level), id=id)


def weapon_tile(i, item):
    name, shown, price, level, videos = item
    pos = (-300 + 300 * (i % 3), -300 - 360 * (i // 3))
    return item_tile("StoreGunUI", "storeGun%d" % i, name, price, level, videos, pos, (280, 340),
                     model_view((0, -60), (260, 140), yaw=90, pitch=8, padding=0.06), caption=shown)


def skin_tile(i, item):
    name, price, level, videos = item
    pos = (-300 + 300 * (i % 3), -250 - 345 * (i // 3))
    return item_tile("StoreSkinUI", "storeSkin%d" % i, name, price, level, videos, pos, (280, 330),
                     model_view((0, -10), (200, 236), yaw=-20, pitch=6, padding=0.03))


def hat_tile(i, item):
    name, price, level, videos = item
    pos = (-300 + 300 * (i % 3), -250 - 345 * (i // 3))
    model = model_view((0, -20), (230, 200), yaw=-30, pitch=18, padding=0.1)
    if name == "None":
        model["children"] = []
        model = obj("Model", [rect(TOP, (0, -20), (230, 200), pivot=(0.5, 1))], [
            obj("Ring", [rect(CENTER, (0, 0), (130, 130)), image("#B8C0D955", "Circle")], [
                obj("Inner", [rect(STRETCH, (0, 0), (-24, -24)), image("#2A3560", "Circle")]),
                obj("Bar", [rect(CENTER, (0, 0), (120, 14)), image("#B8C0D9AA")], rotation=45),
            ]),
            obj("Caption", [rect(BOTTOM, (0, -70), (260, 60)), label("NO HAT", 30, GREY)]),
        ])
    return item_tile("StoreHatUI", "storeHat%d" % i, name, price, level, videos, pos, (280, 330), model)


def item_page(kind, tiles):
    return obj(kind, [rect(STRETCH), {"type": "StoreButtonsUI"}], tiles)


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
            "Text_Money": "storeGunsMoney", "Text_PagesMoney": ["storeSkinsMoney", "storeHatsMoney", "storeDailyMoney"],
            "goGodMode": "godMode", "godModeCountDownTimer": "godModeTimer",
            "buttonGodModeButton": "godModeButton", "Text_GodModeTimer": "godModeTimerText",
            "HomeUpgrades": "homeUpgrades", "Button_Skins": "storeSkinsButton", "Button_Hats": "storeHatsButton",
            "Button_Guns": "storeGunsButton", "Button_DailyLogin": "storeDailyButton"}


def store_landing():
    def paid(name, color, x, id):
        return obj(name, [rect(BOTTOM, (x, 330), (400, 220)), image(color, "Rounded", raycast=True),
                          {"type": "Button", "id": id + "Button",
                           "onClick": [{"target": "storeLandingPanel", "message": name + "Clicked"}]}], [
            obj("Feature", [rect(TOP, (0, -24), (380, 80), pivot=(0.5, 1)), label("+1", 46, WHITE, id=id + "Feature")]),
            obj("Price", [rect(BOTTOM, (0, 26), (260, 80), pivot=(0.5, 0)), image("#00000055", "Pill")], [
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
                # The free one: for a video, said in the middle of the button.
                obj("Free", [rect(CENTER, (0, 50), (380, 130)), image(GOLD, "Pill")], [
                    obj("Caption", [rect(STRETCH), label("\u25B6 FREE", 64, INK)]),
                ]),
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
        store_page("View_Skins", "storeSkins", "SKINS", [item_page("Skins", [skin_tile(i, k) for i, k in enumerate(STORE_SKINS)])]),
        store_page("View_Hats", "storeHats", "HATS", [item_page("Hats", [hat_tile(i, h) for i, h in enumerate(STORE_HATS)])]),
        store_page("View_Guns", "storeGuns", "WEAPONS", [weapons_list()]), store_page("View_DailyLogin", "storeDaily", "DAILY"),
    ], id="storeManager")
    return [start_upgrades(), store, store_landing()]


# The screen manager's fields these parts fill.
MANAGER_FIELDS = {"View_IncrementalIdle": "incrementalIdleView", "View_StoreLanding": "storeLandingPanelView",
                  "Menu_NewStore": "menuNewStore"}
