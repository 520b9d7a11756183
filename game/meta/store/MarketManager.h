#pragma once
// The market: the older store's one screen (View_Market), used when the game flow's
// NewStore is off. Three tabs of item buttons (skins, hats, weapons) show what the
// player owns and what is still locked; an owned item is equipped with a tap. A
// video unlocks a random locked skin: a highlight frame runs over the locked skins
// (two steps per locked skin, 0.35 s apart, never the same one twice in a row) and
// stops on the one unlocked. Marks on the market's entry and its tabs tell the
// player that an item was won since the tab was last looked at.
//
// While the highlight runs, the interface takes no input. The run restores input
// however it ends: to its last step, or stopped early because the market was
// closed or destroyed (a routine stops silently with its behaviour).
//
// The item images are the preview's own drawings: a hat button shows a copy of the
// preview's hat of that name, a skin button a copy of the preview's figure.
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Routine.h"
#include "engine/ui/Selectable.h"
#include "game/meta/store/StorePurchase.h"

class Hat;

enum class MarketButtonType { Skin = 0, Weapon = 1, Hat = 2 };
enum class OwnershipType { Owned = 0, Rewarded = 1, Locked = 2 };
enum class StoreNotif { General = 0, Hat = 1, Weapon = 2, Skin = 3 };

/// One item of the market: its image, its state (owned, rewarded, locked) and the
/// selection mark (its first child).
class MarketButton : public GameBehaviour {
public:
    bool isSelected = false;
    MarketButtonType ButtonType = MarketButtonType::Skin;
    /// The scene's OwnershipType.
    OwnershipType Ownership = OwnershipType::Locked;
    std::string ItemName;
    /// Where the item's drawing goes (its children are replaced by a copy of the image).
    Engine::Ref<Engine::GameObject> ItemImage;
    Engine::Ref<Engine::GameObject> ObjectLocked, ObjectUnlocked, VideoButton;
    /// The highlight frame of the random unlock.
    Engine::Ref<Engine::GameObject> RandomizeCerceve;
    Engine::Ref<Engine::Button> myButton;
    Engine::Ref<Engine::GameObject> selectedImage;

    bool IsSelected() const { return isSelected; }
    void SetIsSelected(bool selected);
    /// The item's drawing (copied under ItemImage; none leaves it as it is) and its name, trimmed.
    void SetImageAndName(const Engine::GameObject* image, const std::string& name);
    void SetOwnershipType(OwnershipType ownership);
    void ToggleRandomizeCerceve(bool isOn);
    /// The tap: an owned item not yet selected is equipped; a rewarded one asks for its video.
    void MarketButtonClicked();

    void Awake() override;

private:
    Store::RewardedOffer offer_;
    int clickListener_ = -1;
};

/// A new-item mark: on the market's entry (any tab has something new) or on one tab.
class MarketNotificationUI : public GameBehaviour {
public:
    StoreNotif NotifType = StoreNotif::General;
    Engine::Ref<Engine::GameObject> ExclamationMark;
    Engine::Ref<Engine::Button> button;

    static bool isNewHat();
    static bool isNewWeapon();
    static bool isNewSkin();

    /// General: the mark is recomputed. A tab: its flag is cleared and the mark hidden.
    void ButtonClicked();
    /// Whether the mark says there is something new now.
    bool Marked() const;

    void Awake() override;
    void OnEnable() override;
};

/// The market's items, tabs and preview as a template of their own: a scene pays
/// for their hundreds of drawings only once its market is opened. Its fields are
/// the market's; its tab buttons' messages go to the market.
class MarketContent : public GameBehaviour {
public:
    Engine::Ref<Engine::Transform> PlayerOnUI;
    Engine::Ref<Hat> PlayerUIHat;
    std::vector<Engine::Ref<Engine::GameObject>> PlayerUISkins, Hats, Skins;
    std::vector<Engine::Ref<MarketButton>> MarketPlayerHats, MarketPlayerWeapons, MarketPlayerSkins;
    Engine::Ref<MarketNotificationUI> SkinNotif, WeaponNotif, HatNotif;
    Engine::Ref<Engine::GameObject> Skins_Main, Hats_Main, Weapons_Main;
    Engine::Ref<Engine::GameObject> Tab_Skins_Active, Tab_Hats_Active, Tab_Weapons_Active;
    Engine::Ref<Engine::Button> Button_Randomize;

    bool OnMessage(const std::string& name, const std::any& arg) override;
};

class MarketManager : public Tolvar::Core::Singleton<MarketManager> {
public:
    /// The template of the items and preview (empty: they are in the scene already),
    /// placed under ContentParent when the market is first opened.
    std::string Content;
    Engine::Ref<Engine::Transform> ContentParent;

    // --- the preview ------------------------------------------------------------------------
    Engine::Ref<Engine::Transform> PlayerOnUI;
    float PlayerOnUI_Hat_Height = 0.0f;
    float PlayerOnUI_Skin_Height = 0.0f;
    Engine::Ref<Hat> PlayerUIHat;
    /// The preview's figures, one per skin, named by PlayerType.
    std::vector<Engine::Ref<Engine::GameObject>> PlayerUISkins;

    // --- the buttons and their images -------------------------------------------------------
    std::vector<Engine::Ref<MarketButton>> MarketPlayerHats, MarketPlayerWeapons, MarketPlayerSkins;
    /// Drawings named by item (the preview's hat models and figures serve).
    std::vector<Engine::Ref<Engine::GameObject>> Hats, Skins;

    // --- marks and tabs ---------------------------------------------------------------------
    Engine::Ref<MarketNotificationUI> GeneralNotif, SkinNotif, WeaponNotif, HatNotif;
    Engine::Ref<Engine::GameObject> Skins_Main, Hats_Main, Weapons_Main;
    Engine::Ref<Engine::GameObject> Tab_Skins_Active, Tab_Hats_Active, Tab_Weapons_Active;
    /// The random unlock's button (not offered once every skin is owned).
    Engine::Ref<Engine::Button> Button_Randomize;

    bool pressedRandomize = false;
    bool randomizing = false;

    /// Seconds between two steps of the highlight run (game time).
    static constexpr double kRandomizeStep = 0.35;

    void InitAll();
    void Init_Hats();
    void Init_Skins();
    void Init_Weapons();
    void ActivateSkins(bool init);
    void ActivateHats();
    void ActivateWeapons();
    void ActivateTab(Engine::GameObject* tab);
    void Select_Skin(const std::string& name);
    void Select_Weapon(const std::string& name);
    void Select_Hat(const std::string& name);
    /// The random unlock button: a video, then the highlight run.
    void Randomize_Skin();
    /// The highlight run over the locked skins, ending on the one unlocked.
    Engine::Routine _Randomize(int times);
    void Skin_Unlocked(const std::string& name);
    /// The random unlock is offered while a skin is left to win and no run is on.
    void RefreshRandomizeButton();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    void PlaceContent();
    const Engine::GameObject* SpriteNamed(const std::vector<Engine::Ref<Engine::GameObject>>& sprites,
                                          const std::string& name) const;
    void ShowPreviewSkin(const std::string& name);
    void SetPreviewHeight(float y);

    Store::RewardedOffer randomizeOffer_;
};
