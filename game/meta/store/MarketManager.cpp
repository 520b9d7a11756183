/*
 * Runs the market screen: its item buttons, new-item marks, three tabs, player preview and the
 * random skin unlock. Scene data fills the registered fields, and when a content template is
 * named, the market places it on waking and takes over its references before any tab is shown.
 * Stored preferences hold the state; the Init methods repaint the buttons from them, and the
 * Select methods write a choice, update the live player and repaint. Taps reach the market from a
 * button's own listener or as named messages. The random unlock runs as a routine whose guard
 * object restores input and flags however the routine ends.
 */
#include "game/meta/store/MarketManager.h"

#include <algorithm>

#include "core/util/Enumeration.h"
#include "core/util/Log.h"
#include "core/util/Text.h"
#include "engine/platform/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/GameTypes.h"
#include "game/cosmetics/Hat.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/CamManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AudioController.h"
#include "game/services/Quillon.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

// The registrations below pass these name tables along with their enum fields, so an enumerator
// added in the header needs its name here too.
TOLVAR_ENUM_NAMES(MarketButtonType, Skin, Weapon, Hat)
TOLVAR_ENUM_NAMES(OwnershipType, Owned, Rewarded, Locked)
TOLVAR_ENUM_NAMES(StoreNotif, General, Hat, Weapon, Skin)

EVADE_REGISTER_COMPONENT(MarketButton, "MarketButton",
    field(&MarketButton::isSelected, "isSelected"),
    field(&MarketButton::ButtonType, "ButtonType", Tolvar::Core::EnumTable<MarketButtonType>()),
    field(&MarketButton::Ownership, "OwnershipType", Tolvar::Core::EnumTable<OwnershipType>()),
    field(&MarketButton::ItemName, "ItemName"),
    field(&MarketButton::ItemImage, "ItemImage"),
    field(&MarketButton::ObjectLocked, "ObjectLocked"),
    field(&MarketButton::ObjectUnlocked, "ObjectUnlocked"),
    field(&MarketButton::VideoButton, "VideoButton"),
    field(&MarketButton::RandomizeCerceve, "RandomizeCerceve"),
    field(&MarketButton::myButton, "myButton"),
    field(&MarketButton::selectedImage, "selectedImage"))

EVADE_REGISTER_COMPONENT(MarketNotificationUI, "MarketNotificationUI",
    field(&MarketNotificationUI::NotifType, "NotifType", Tolvar::Core::EnumTable<StoreNotif>()),
    field(&MarketNotificationUI::ExclamationMark, "ExclamationMark"),
    field(&MarketNotificationUI::button, "button"))

EVADE_REGISTER_COMPONENT(MarketContent, "MarketContent",
    field(&MarketContent::PlayerOnUI, "PlayerOnUI"),
    field(&MarketContent::PlayerUIHat, "PlayerUIHat"),
    field(&MarketContent::PlayerUISkins, "PlayerUISkins"),
    field(&MarketContent::MarketPlayerHats, "MarketPlayerHats"),
    field(&MarketContent::MarketPlayerWeapons, "MarketPlayerWeapons"),
    field(&MarketContent::MarketPlayerSkins, "MarketPlayerSkins"),
    field(&MarketContent::Hats, "Hats"),
    field(&MarketContent::Skins, "Skins"),
    field(&MarketContent::SkinNotif, "SkinNotif"),
    field(&MarketContent::WeaponNotif, "WeaponNotif"),
    field(&MarketContent::HatNotif, "HatNotif"),
    field(&MarketContent::Skins_Main, "Skins_Main"),
    field(&MarketContent::Hats_Main, "Hats_Main"),
    field(&MarketContent::Weapons_Main, "Weapons_Main"),
    field(&MarketContent::Tab_Skins_Active, "Tab_Skins_Active"),
    field(&MarketContent::Tab_Hats_Active, "Tab_Hats_Active"),
    field(&MarketContent::Tab_Weapons_Active, "Tab_Weapons_Active"),
    field(&MarketContent::Button_Randomize, "Button_Randomize"))

EVADE_REGISTER_COMPONENT(MarketManager, "MarketManager",
    field(&MarketManager::Content, "Content"),
    field(&MarketManager::ContentParent, "ContentParent"),
    field(&MarketManager::PlayerOnUI, "PlayerOnUI"),
    field(&MarketManager::PlayerOnUI_Hat_Height, "PlayerOnUI_Hat_Height"),
    field(&MarketManager::PlayerOnUI_Skin_Height, "PlayerOnUI_Skin_Height"),
    field(&MarketManager::PlayerUIHat, "PlayerUIHat"),
    field(&MarketManager::PlayerUISkins, "PlayerUISkins"),
    field(&MarketManager::MarketPlayerHats, "MarketPlayerHats"),
    field(&MarketManager::MarketPlayerWeapons, "MarketPlayerWeapons"),
    field(&MarketManager::MarketPlayerSkins, "MarketPlayerSkins"),
    field(&MarketManager::Hats, "Hats"),
    field(&MarketManager::Skins, "Skins"),
    field(&MarketManager::GeneralNotif, "GeneralNotif"),
    field(&MarketManager::SkinNotif, "SkinNotif"),
    field(&MarketManager::WeaponNotif, "WeaponNotif"),
    field(&MarketManager::HatNotif, "HatNotif"),
    field(&MarketManager::Skins_Main, "Skins_Main"),
    field(&MarketManager::Hats_Main, "Hats_Main"),
    field(&MarketManager::Weapons_Main, "Weapons_Main"),
    field(&MarketManager::Tab_Skins_Active, "Tab_Skins_Active"),
    field(&MarketManager::Tab_Hats_Active, "Tab_Hats_Active"),
    field(&MarketManager::Tab_Weapons_Active, "Tab_Weapons_Active"),
    field(&MarketManager::Button_Randomize, "Button_Randomize"))

namespace {

int LevelNo() { return LevelManager::LevelNoOfThisRun(); }

// An unset or destroyed reference is skipped, so callers can switch optional parts of a button or
// tab without checking each one first.
void SetActive(const Engine::Ref<Engine::GameObject>& o, bool on) {
    if (Engine::GameObject* g = o.Get()) g->SetActive(on);
}

// Item names are compared whole with enum, inventory and object names, so a stray blank from a
// comma list or a scene field would make a match fail.
std::string Trimmed(const std::string& s) { return std::string(Tolvar::Core::Trim(s)); }

} // namespace

// --- one item -----------------------------------------------------------------------------------

void MarketButton::Awake() {
    if (!myButton) myButton.Reset(gameObject()->GetComponent<Engine::Button>());
    // The stored listener id starts at -1 and is set on the first registration, so waking again
    // cannot add a second listener and handle one tap twice.
    if (Engine::Button* b = myButton.Get(); b && clickListener_ < 0)
        clickListener_ = b->onClick.AddListener([this] { MarketButtonClicked(); });
    // Without an assigned mark the first child serves as one, so the order of the button's
    // children matters in the scene.
    if (!selectedImage && transform()->childCount() > 0) selectedImage.Reset(transform()->GetChild(0)->gameObject());
    SetActive(RandomizeCerceve, false);
}

void MarketButton::SetIsSelected(bool selected) {
    isSelected = selected;
    // Repeats the fallback from Awake, because the market may set the selection before this button
    // has woken.
    if (!selectedImage && transform()->childCount() > 0) selectedImage.Reset(transform()->GetChild(0)->gameObject());
    SetActive(selectedImage, selected);
}

// The name is stored even when there is no image or no holder; in that case the drawing already in
// the button stays.
void MarketButton::SetImageAndName(const Engine::GameObject* image, const std::string& name) {
    ItemName = Trimmed(name);
    Engine::GameObject* holder = ItemImage.Get();
    if (!holder || !image) return;
    // The drawing is the preview's own: a copy of it stands in the button, shown
    // whatever the original's state (the preview shows only what is worn).
    for (Engine::Transform* child : holder->transform()->children()) Engine::Destroy(child->gameObject());
    if (Engine::GameObject* copy = Engine::Instantiate(image, holder->transform(), false)) {
        // The preview's skin figures are inactive unless worn, and a copy of an inactive one would
        // otherwise stay hidden in its button.
        copy->SetActive(true);
        copy->SetName(ItemName);
    }
}

// Records the state that later decides what a tap does, and switches the parts that show it. Owned
// and Rewarded look alike except for the video button, which only Rewarded turns on.
void MarketButton::SetOwnershipType(OwnershipType ownership) {
    Ownership = ownership;
    switch (ownership) {
    case OwnershipType::Owned:
        SetActive(ObjectLocked, false);
        SetActive(ObjectUnlocked, true);
        SetActive(VideoButton, false);
        break;
    case OwnershipType::Rewarded:
        SetActive(ObjectLocked, false);
        SetActive(ObjectUnlocked, true);
        SetActive(VideoButton, true);
        break;
    case OwnershipType::Locked:
        SetActive(ObjectLocked, true);
        SetActive(ObjectUnlocked, false);
        break;
    }
}

void MarketButton::ToggleRandomizeCerceve(bool isOn) { SetActive(RandomizeCerceve, isOn); }

// Acts on the ownership at the moment of the tap: Rewarded offers a video, Locked only logs, and
// Owned equips the item through the market, which then repaints every button of that kind.
void MarketButton::MarketButtonClicked() {
    MarketManager* market = MarketManager::Instance();
    switch (Ownership) {
    case OwnershipType::Rewarded:
        // The video's item is the player's once it is watched (and only once).
        offer_.Show(
            this, [this] { return Ownership == OwnershipType::Rewarded; },
            [this] {
                // A copy is needed because selecting the item repaints the buttons, and that
                // assigns ItemName again while the name is still in use.
                const std::string name = Trimmed(ItemName);
                // The item goes into the inventory that matches the button's type. If the grant
                // fails, the button stays Rewarded and nothing is equipped.
                if (!Store::Grant([this, &name] {
                        if (ButtonType == MarketButtonType::Skin) {
                            if (auto s = Tolvar::Core::Enumeration<PlayerType>::GetEnum(name)) UserPrefs::AddTo_PlayerSkin_Inventory(*s);
                        } else if (ButtonType == MarketButtonType::Hat) {
                            if (auto h = Tolvar::Core::Enumeration<HatType>::GetEnum(name)) UserPrefs::AddTo_PlayerHat_Inventory(*h);
                        } else if (auto g = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(name)) {
                            UserPrefs::AddTo_Inventory_Weapon(*g);
                        }
                    }))
                    return;
                // Ownership changes before the market is looked up, so the button shows the won
                // item even when there is no market to equip it.
                SetOwnershipType(OwnershipType::Owned);
                MarketManager* market = MarketManager::Instance();
                if (!market) return;
                if (ButtonType == MarketButtonType::Skin) market->Select_Skin(name);
                else if (ButtonType == MarketButtonType::Hat) market->Select_Hat(name);
                else market->Select_Weapon(name);
            });
        return;
    case OwnershipType::Locked: Log::Info(this, "Locked"); return;
    case OwnershipType::Owned:
        // Tapping the item already in use does nothing, not even a click sound.
        if (isSelected || !market) return;
        AudioController::Play(&AudioController::ButtonClick, HapticType::Selection);
        switch (ButtonType) {
        case MarketButtonType::Skin: market->Select_Skin(Trimmed(ItemName)); return;
        case MarketButtonType::Weapon: market->Select_Weapon(Trimmed(ItemName)); return;
        case MarketButtonType::Hat: market->Select_Hat(Trimmed(ItemName)); return;
        }
    }
}

// --- new-item marks -----------------------------------------------------------------------------

bool MarketNotificationUI::isNewHat() { return UserPrefs::GetNewStoreItemHat(); }
bool MarketNotificationUI::isNewWeapon() { return UserPrefs::GetNewStoreItemWeapon(); }
bool MarketNotificationUI::isNewSkin() { return UserPrefs::GetNewStoreItemSkin(); }

// The entry's mark is the union of the three stored flags, while a tab's mark follows its own
// flag. With only a new hat, General and Hat are marked, and Weapon and Skin are not.
bool MarketNotificationUI::Marked() const {
    switch (NotifType) {
    case StoreNotif::General: return isNewHat() || isNewWeapon() || isNewSkin();
    case StoreNotif::Hat: return isNewHat();
    case StoreNotif::Weapon: return isNewWeapon();
    case StoreNotif::Skin: return isNewSkin();
    }
    return false;
}

void MarketNotificationUI::Awake() {
    if (!button) button.Reset(gameObject()->GetComponent<Engine::Button>());
    SetActive(ExclamationMark, Marked());
}

// An item may be won while the mark is away (the entry hides during a level).
void MarketNotificationUI::OnEnable() { SetActive(ExclamationMark, Marked()); }

// Looking at a tab clears its stored flag, so the mark stays away on later openings. General
// clears nothing and only recomputes, because other tabs may still hold something new.
void MarketNotificationUI::ButtonClicked() {
    switch (NotifType) {
    case StoreNotif::General: SetActive(ExclamationMark, Marked()); return;
    case StoreNotif::Hat: UserPrefs::SetNewStoreItemHat(false); break;
    case StoreNotif::Weapon: UserPrefs::SetNewStoreItemWeapon(false); break;
    case StoreNotif::Skin: UserPrefs::SetNewStoreItemSkin(false); break;
    }
    SetActive(ExclamationMark, false);
}

// --- the market ---------------------------------------------------------------------------------

bool MarketContent::OnMessage(const std::string& name, const std::any& arg) {
    // The template's tab buttons send their messages to this component, which hands them on; with
    // no market alive the message counts as unhandled.
    MarketManager* market = MarketManager::Instance();
    return market && market->OnMessage(name, arg);
}

// Placing comes first because OnEnable and Start both work on references that the template
// supplies.
void MarketManager::Awake() { PlaceContent(); }

void MarketManager::PlaceContent() {
    // An empty path means the items are in the scene already or an earlier call has dealt with the
    // template.
    if (Content.empty()) return;
    std::string error;
    const std::shared_ptr<Engine::Template> t = Engine::Resources::Load(Content, &error);
    Engine::GameObject* placed = t ? Engine::Instantiate(*t, ContentParent ? ContentParent.Get() : transform(), false)
                                   : nullptr;
    // The template must carry a MarketContent on its root object, since that component is the only
    // source of the references copied below.
    MarketContent* c = placed ? placed->GetComponent<MarketContent>() : nullptr;
    if (!c) {
        Log::Error(this, "The market's items cannot be placed from " + Content + (error.empty() ? "" : ": " + error));
        // Clearing the path after a failure too means the load is tried once; the market then
        // keeps whatever references the scene gave it.
        Content.clear();
        return;
    }
    Content.clear();
    // Each field overwrites the market's own, so a reference left unset in the template ends up
    // unset here. GeneralNotif is not among them: it marks the market's entry, and the template
    // has no such field.
    PlayerOnUI = c->PlayerOnUI;
    PlayerUIHat = c->PlayerUIHat;
    PlayerUISkins = c->PlayerUISkins;
    Hats = c->Hats;
    Skins = c->Skins;
    MarketPlayerHats = c->MarketPlayerHats;
    MarketPlayerWeapons = c->MarketPlayerWeapons;
    MarketPlayerSkins = c->MarketPlayerSkins;
    SkinNotif = c->SkinNotif;
    WeaponNotif = c->WeaponNotif;
    HatNotif = c->HatNotif;
    Skins_Main = c->Skins_Main;
    Hats_Main = c->Hats_Main;
    Weapons_Main = c->Weapons_Main;
    Tab_Skins_Active = c->Tab_Skins_Active;
    Tab_Hats_Active = c->Tab_Hats_Active;
    Tab_Weapons_Active = c->Tab_Weapons_Active;
    Button_Randomize = c->Button_Randomize;
}

// Each opening lands on the skins tab and counts as looking at it, so the new-skin flag is cleared
// here.
void MarketManager::OnEnable() {
    ActivateSkins(false);
    RefreshRandomizeButton();
}

void MarketManager::OnDisable() {
    // A run stopped with the market keeps nothing pressed for the next opening
    // (its guard has given input back already).
    pressedRandomize = false;
}

// Fills the buttons once the references are in place. Passing true shows the skins tab without
// touching the marks.
void MarketManager::Start() {
    InitAll();
    ActivateSkins(true);
}

void MarketManager::InitAll() {
    Init_Hats();
    Init_Skins();
    Init_Weapons();
}

// Shows one tab's content with its highlight and hides the other two. The tab is matched by
// object, so passing null hides all three.
void MarketManager::ActivateTab(Engine::GameObject* tab) {
    const std::pair<Engine::Ref<Engine::GameObject>*, Engine::Ref<Engine::GameObject>*> tabs[] = {
        {&Hats_Main, &Tab_Hats_Active}, {&Skins_Main, &Tab_Skins_Active}, {&Weapons_Main, &Tab_Weapons_Active}};
    for (auto [content, highlight] : tabs) {
        // The first test keeps an unset content reference from equalling a null tab, which would
        // light its highlight.
        const bool on = content->Get() && content->Get() == tab;
        SetActive(*content, on);
        SetActive(*highlight, on);
    }
}

// Moves only the vertical position of the preview and keeps the others. An interface rectangle is
// moved through its anchor, any other transform through its local position.
void MarketManager::SetPreviewHeight(float y) {
    Engine::Transform* t = PlayerOnUI.Get();
    if (!t) return;
    // The interface places a rectangle by its anchored position.
    if (auto* rect = t->gameObject()->GetComponent<Engine::RectTransform>()) {
        glm::vec2 p = rect->anchoredPosition();
        p.y = y;
        rect->SetAnchoredPosition(p);
        return;
    }
    glm::vec3 p = t->localPosition();
    p.y = y;
    t->SetLocalPosition(p);
}

void MarketManager::ActivateSkins(bool init) {
    ActivateTab(Skins_Main.Get());
    SetPreviewHeight(PlayerOnUI_Skin_Height);
    if (init) return;
    // The tab's mark goes first because the general mark is recomputed from the stored flags. With
    // a new skin and a new hat, opening skins clears the skin flag, and the entry stays marked for
    // the hat.
    if (SkinNotif) SkinNotif->ButtonClicked();
    if (GeneralNotif) GeneralNotif->ButtonClicked();
}

void MarketManager::ActivateHats() {
    ActivateTab(Hats_Main.Get());
    SetPreviewHeight(PlayerOnUI_Hat_Height);
    if (HatNotif) HatNotif->ButtonClicked();
    if (GeneralNotif) GeneralNotif->ButtonClicked();
}

// Sets no preview height, so the figure stays where the tab before left it.
void MarketManager::ActivateWeapons() {
    ActivateTab(Weapons_Main.Get());
    if (WeaponNotif) WeaponNotif->ButtonClicked();
    if (GeneralNotif) GeneralNotif->ButtonClicked();
}

// Returns the first drawing whose object name equals the name exactly, or null. Init_Hats then
// skips the button, while Init_Skins keeps the drawing it has.
const Engine::GameObject* MarketManager::SpriteNamed(const std::vector<Engine::Ref<Engine::GameObject>>& sprites,
                                                     const std::string& name) const {
    for (const auto& ref : sprites)
        if (const Engine::GameObject* s = ref.Get(); s && s->name() == name) return s;
    return nullptr;
}

void MarketManager::Init_Hats() {
    std::vector<std::string> hats = UserPrefs::GetAsList(UserPrefs::GetAllHats(), ",");
    // The first button stands for wearing no hat, so the list must be one shorter than the
    // buttons: 6 buttons need 5 hats. Any other length puts the default list in its place and
    // reads it back.
    if (MarketPlayerHats.size() != hats.size() + 1) {
        UserPrefs::SetAllHats(UserPrefs::defaultHats);
        hats = UserPrefs::GetAsList(UserPrefs::GetAllHats(), ",");
    }
    const HatType worn = UserPrefs::GetPlayerHat();
    const std::string wornName(Tolvar::Core::EnumName(worn));
    for (size_t i = 0; i < MarketPlayerHats.size(); ++i) {
        MarketButton* b = MarketPlayerHats[i].Get();
        if (!b) continue;
        // Button 0 is always owned and is selected when no hat is worn. Handling it here also
        // keeps i - 1 below from wrapping around, as the index is unsigned.
        if (i == 0) {
            b->ItemName = "None";
            b->SetOwnershipType(OwnershipType::Owned);
            b->SetIsSelected(worn == HatType::None);
            continue;
        }
        if (i - 1 >= hats.size()) {
            Log::InfoBold(this, "FAZLADAN HAT BUTONU VAR");
            continue;
        }
        // Buttons run one ahead of the list: button 3 shows hats[2].
        const std::string name = Trimmed(hats[i - 1]);
        Log::Info(this, "Hat Order : " + name);
        const Engine::GameObject* sprite = SpriteNamed(Hats, name);
        // A hat without a drawing leaves its button wholly as it was, ownership and selection
        // included.
        if (!sprite) {
            Log::InfoBold(this, "HAT NOT FOUND : " + name);
            continue;
        }
        b->SetImageAndName(sprite, name);
        // By inventory entry: "Helmet" is not owned because "ArmyHelmet" is.
        if (UserPrefs::IsHatInInventory(name)) {
            b->SetOwnershipType(OwnershipType::Owned);
            const bool selected = name == wornName;
            b->SetIsSelected(selected);
        } else {
            b->SetOwnershipType(OwnershipType::Locked);
            b->SetIsSelected(false);
        }
    }
    // The preview follows the stored hat even if some buttons were skipped above.
    if (Hat* preview = PlayerUIHat.Get()) preview->SetHat(worn);
}

// Leaves the one figure of that name active and hides the others; a name that matches none hides
// them all.
void MarketManager::ShowPreviewSkin(const std::string& name) {
    for (const auto& ref : PlayerUISkins)
        if (Engine::GameObject* skin = ref.Get()) skin->SetActive(Trimmed(skin->name()) == name);
}

void MarketManager::Init_Skins() {
    const std::vector<std::string> skins = UserPrefs::GetAsList(UserPrefs::GetAllChars(), ",");
    const std::string selected = UserPrefs::GetSelectedChar();
    for (size_t i = 0; i < MarketPlayerSkins.size(); ++i) {
        MarketButton* b = MarketPlayerSkins[i].Get();
        if (!b) continue;
        if (i >= skins.size()) {
            // A shorter list than there are buttons: the button has no skin to show.
            b->gameObject()->SetActive(false);
            continue;
        }
        // Shows a button again that an earlier, shorter list had hidden.
        b->gameObject()->SetActive(true);
        const std::string name = Trimmed(skins[i]);
        b->SetImageAndName(SpriteNamed(Skins, name), name);
        if (UserPrefs::IsSkinInInventory(name)) {
            b->SetOwnershipType(OwnershipType::Owned);
            b->SetIsSelected(name == selected);
        } else {
            b->SetOwnershipType(OwnershipType::Locked);
            b->SetIsSelected(false);
        }
    }
    ShowPreviewSkin(selected);
    // Ownership may have just changed, and winning the last skin has to disable the random unlock.
    RefreshRandomizeButton();
}

// Weapon buttons keep the names and drawings given in the scene; only selection and ownership are
// read from the preferences.
void MarketManager::Init_Weapons() {
    const std::string current = UserPrefs::GetCurrentWeapon();
    for (const auto& ref : MarketPlayerWeapons) {
        MarketButton* b = ref.Get();
        if (!b) continue;
        const std::string name = Trimmed(b->ItemName);
        b->SetIsSelected(name == current);
        b->SetOwnershipType(UserPrefs::IsWeaponInInventory(name) ? OwnershipType::Owned : OwnershipType::Locked);
    }
}

// The choice is stored before the player and the buttons are refreshed, because Init_Skins reads
// the selected skin back from the preferences.
void MarketManager::Select_Skin(const std::string& name) {
    UserPrefs::SetSelectedChar(Trimmed(name));
    if (PlayerController* player = PlayerController::Instance()) player->SetPlayerType();
    Init_Skins();
}

void MarketManager::Select_Weapon(const std::string& name) {
    const auto gun = Tolvar::Core::Enumeration<PlayerGunType>::GetEnum(Trimmed(name));
    // A name that is no PlayerGunType changes nothing, so the current weapon stays.
    if (!gun) return;
    UserPrefs::SetCurrentWeapon(*gun);
    if (PlayerController* player = PlayerController::Instance()) {
        player->SetGunType();
        player->AssignGun();
    }
    Init_Weapons();
    if (CamManager* cams = CamManager::Instance()) cams->AssignShootCam();
}

void MarketManager::Select_Hat(const std::string& name) {
    // A name that is no HatType counts as None, so it takes the hat off just as the first button
    // does.
    const HatType hat = Tolvar::Core::Enumeration<HatType>::GetEnum(Trimmed(name)).value_or(HatType::None);
    UserPrefs::SetPlayerHat(hat);
    if (PlayerController* player = PlayerController::Instance()) player->SetHat();
    if (Hat* preview = PlayerUIHat.Get()) preview->SetHat(hat);
    Init_Hats();
}

void MarketManager::RefreshRandomizeButton() {
    // Reads the randomizing flag, so whoever changes that flag must call this afterwards for the
    // button to follow.
    if (Engine::Button* b = Button_Randomize.Get()) b->interactable = !UserPrefs::IsAllSkinsUnlocked() && !randomizing;
}

void MarketManager::Randomize_Skin() {
    if (UserPrefs::IsAllSkinsUnlocked() || pressedRandomize) return;
    // Swallows repeated taps until the delayed call below lifts the flag. OnDisable lifts it as
    // well, so closing the market in between cannot leave the button dead.
    pressedRandomize = true;
    CallMethod([this] { pressedRandomize = false; }, 1.0f);
    // The condition checks the state afresh, since the market may have closed, a run begun or the
    // last skin been won after the tap.
    randomizeOffer_.Show(
        this, [this] { return isActiveAndEnabled() && !randomizing && !UserPrefs::IsAllSkinsUnlocked(); },
        [this] {
            Engine::StartRoutine(this, _Randomize(0));
            Quillon::Event("unlockrandom_rewarded", LevelNo());
        });
}

namespace {

/// Holds the interface's input off for as long as it lives, and clears the
/// market's flag when it goes: at the run's end, or when the run is stopped
/// early with its market (a stopped routine destroys its locals).
class RandomizeGuard {
public:
    explicit RandomizeGuard(MarketManager* market) : market_(market) {}
    // A copy would switch input on and clear the market's flag when it went, while the run was
    // still going.
    RandomizeGuard(const RandomizeGuard&) = delete;
    RandomizeGuard& operator=(const RandomizeGuard&) = delete;
    void HoldInput() {
        if (holding_) return;
        holding_ = true;
        Engine::UISystem::Get().SetInputEnabled(false);
    }
    void ReleaseInput() {
        // Input is given back only if this guard took it, and only once, so a run that ends before
        // holding input leaves the interface's setting alone.
        if (!holding_) return;
        holding_ = false;
        Engine::UISystem::Get().SetInputEnabled(true);
    }
    ~RandomizeGuard() {
        ReleaseInput();
        // The market may be gone before the routine's locals are, and then only the input needs
        // restoring.
        if (MarketManager* m = market_.Get()) {
            // The flag has to drop before the refresh below, which would otherwise keep the button
            // disabled.
            m->randomizing = false;
            for (const auto& b : m->MarketPlayerSkins)
                if (b) b->ToggleRandomizeCerceve(false);
            m->RefreshRandomizeButton();
        }
    }

private:
    Engine::Ref<MarketManager> market_;
    bool holding_ = false;
};

} // namespace

Engine::Routine MarketManager::_Randomize(int /*times*/) {
    // This check stands before the guard is made: a second run leaving through the guard would
    // clear the flag and frames of the run still going.
    if (randomizing) co_return;
    randomizing = true;
    RandomizeGuard guard(this);
    RefreshRandomizeButton();
    std::vector<Engine::Ref<MarketButton>> locked;
    // Buttons hidden for want of a skin may still say Locked, so the active test keeps them out of
    // the draw.
    for (const auto& ref : MarketPlayerSkins)
        if (MarketButton* b = ref.Get(); b && b->gameObject()->activeSelf() && b->Ownership == OwnershipType::Locked)
            locked.push_back(ref);
    if (locked.empty()) co_return;
    guard.HoldInput();
    // One locked skin leaves nothing to run over, and the pick below needs at least two buttons to
    // move between, so it is unlocked at once.
    if (locked.size() == 1) {
        locked[0]->ToggleRandomizeCerceve(false);
        const std::string name = locked[0]->ItemName;
        guard.ReleaseInput();
        Skin_Unlocked(name);
        co_return;
    }
    const int n = static_cast<int>(locked.size());
    int previous = 0;
    Engine::Ref<MarketButton> lit;
    Engine::WaitForSeconds step(kRandomizeStep);
    // Two steps per locked skin: 5 skins give 10 picks, and with the closing wait 11 waits of 0.35
    // s, about 3.85 s.
    for (int s = 0; s < 2 * n; ++s) {
        co_await step;
        AudioController::Haptic(HapticType::SoftImpact);
        // A different button from the last one each step (the first step never the first button).
        int pick = Engine::EngineRandom().Range(0, n - 1);
        // Drawing from one value fewer and stepping over the previous index gives a different
        // button without drawing again. With n = 3 and previous = 1, a draw of 0 stays 0 and a
        // draw of 1 becomes 2.
        if (pick >= previous) ++pick;
        previous = pick;
        if (lit) lit->ToggleRandomizeCerceve(false);
        lit = locked[static_cast<size_t>(pick)];
        if (lit) lit->ToggleRandomizeCerceve(true);
    }
    // The run stops on its pick for one more step, so the player sees which skin it is.
    co_await step;
    if (lit) lit->ToggleRandomizeCerceve(false);
    // The skin is fixed by the last pick. The reference is tested because a button can be
    // destroyed during a wait.
    const std::string name = lit ? lit->ItemName : std::string();
    // Input returns before the unlock, but randomizing stays set until the guard goes, so the
    // repaint inside Skin_Unlocked keeps the random button disabled and the guard's refresh then
    // settles it.
    guard.ReleaseInput();
    Skin_Unlocked(name);
}

// Ends the random unlock: grants and equips the skin, then updates the player and the buttons. A
// name that is no PlayerType, or a grant that fails, returns before any sound or repaint.
void MarketManager::Skin_Unlocked(const std::string& name) {
    const std::string trimmed = Trimmed(name);
    const auto skin = Tolvar::Core::Enumeration<PlayerType>::GetEnum(trimmed);
    if (!skin) return;
    // Owned and worn as one step: a profile that cannot be saved keeps neither.
    if (!Store::Grant([&] {
            UserPrefs::AddTo_PlayerSkin_Inventory(*skin);
            UserPrefs::SetSelectedChar(trimmed);
        }))
        return;
    AudioController::Play(&AudioController::ButtonClick, HapticType::Success);
    if (PlayerController* player = PlayerController::Instance()) player->SetPlayerType();
    Init_Skins();
}

// Maps the interface's message names to the tab and unlock methods and returns false for any other
// name. A tab opened this way passes false, so its new-item mark is cleared.
bool MarketManager::OnMessage(const std::string& name, const std::any&) {
    if (name == "ActivateSkins") ActivateSkins(false);
    else if (name == "ActivateHats") ActivateHats();
    else if (name == "ActivateWeapons") ActivateWeapons();
    else if (name == "Randomize_Skin") Randomize_Skin();
    else return false;
    // The random unlock gets no click here; its sound comes from Skin_Unlocked once a skin is won.
    if (name != "Randomize_Skin") AudioController::Play(&AudioController::ButtonClick);
    return true;
}
