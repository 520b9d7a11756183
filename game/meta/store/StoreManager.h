#pragma once
// The store: a home page on the start screen (the upgrade buttons, or the god
// mode, and the buttons to the other pages) and the pages of skins, hats,
// weapons and daily login, one shown at a time.
//
// God mode: 60 seconds of unlimited ammunition and dodge time for a video, shown
// on the home page when the game flow's NewStoreType is 2. The countdown runs in
// real time and goes on across scenes: the seconds left are written into the
// profile on every tick (and saved with the next save), so a scene that ends, or
// a game that is closed, resumes exactly where it stood.
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "core/util/MulticastEvent.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/View.h"
#include "game/GameTypes.h"
#include "game/meta/store/StorePurchase.h"

class StoreManager : public Tolvar::Core::Singleton<StoreManager> {
public:
    // --- pages ----------------------------------------------------------------------------
    Engine::Ref<Engine::View> CurrentView;
    Engine::Ref<Engine::View> View_Home, View_Skins, View_Guns, View_Hats, View_DailyLogin;
    /// The weapon page was opened from the level-end gift.
    bool isGunStoreAtEnd = false;
    /// The store's own money label, and the other pages' (each page shows the money).
    Engine::Ref<Engine::Label> Text_Money;
    std::vector<Engine::Ref<Engine::Label>> Text_PagesMoney;

    // --- god mode ---------------------------------------------------------------------------
    Engine::Ref<Engine::GameObject> goGodMode, godModeCountDownTimer;
    Engine::Ref<Engine::Button> buttonGodModeButton;
    Engine::Ref<Engine::Label> Text_GodModeTimer;
    /// The upgrade buttons of the home page (hidden while god mode is offered instead).
    Engine::Ref<Engine::GameObject> HomeUpgrades;
    /// The home page's buttons to the pages. A page with nothing in it is not offered:
    /// a page without items, the daily login while the daily rewards are switched off.
    Engine::Ref<Engine::GameObject> Button_Skins, Button_Hats, Button_Guns, Button_DailyLogin;
    int counterGodMode = 60;

    Tolvar::Core::MulticastEvent<PlayerType> SkinUpdated;
    Tolvar::Core::MulticastEvent<PlayerGunType> GunUpdated;
    Tolvar::Core::MulticastEvent<HatType> HatUpdated;

    /// The remote new_menu_banner_onoff is 1: the banner stays on over the home page.
    static bool isbannerOn();

    /// The home page (at once when `instant`: the scene starts with it).
    void Show_MainMenu(bool instant = false);
    void Hide_MainMenu();
    void Show_Store();
    void Show_Skins();
    void Show_Hats();
    void Show_Guns(bool atEnd);
    void Show_DailyLogin();
    void Back();
    void ToggleView(Engine::View* view);
    void UpdateSkin(const std::string& name);
    void UpdateGun(const std::string& name);
    void UpdateHat(const std::string& name);
    /// Writes the profile's money into the store's label.
    void UpdateMoneyText();

    void CheckNewStoreType();
    void GodModeButtonClicked();
    void GodModeTimerActivatedOnStart();
    void DeactivateGodMode();
    void UpdateGodModeCounterText();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    void Subscribe();
    void OfferFilledPages();
    void GameStateChanged();
    void RunGodMode(int seconds);
    void StopCountdown();
    static void GodModeEffects(bool on);
    static void Banner(bool on);
    static void Event(const std::string& name);

    bool subscribed_ = false;
    Engine::RoutineHandle countdown_;
    Store::RewardedOffer godModeOffer_;
};
