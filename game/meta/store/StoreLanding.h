#pragma once
// The upgrade landing, shown after the no-thanks of a won level: one upgrade for
// free with a video (the big button, and the next level starts at once) and two
// paid ones (the red and the yellow button). The remote upgrade_land_modes picks
// which track each button offers (0, 1, 2), or a random deal (any other value).
#include <functional>
#include <string>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/meta/store/StorePurchase.h"

enum class StoreLandingMode { Dodge = 0, Ammo = 1, Damage = 2 };

/// Where the landing sends the player on: the screens' next level (the landing
/// stands below the screens, which implement this).
class ILandingExit {
public:
    virtual ~ILandingExit() = default;
    virtual void CallNextLevel(bool isInstant) = 0;
};

class StoreLanding : public GameBehaviour {
public:
    std::vector<std::string> weaponSprites;
    Engine::Ref<Engine::Image> Image_StoreLandingBigButton;
    std::vector<std::string> modes;
    Engine::Ref<Engine::Label> Text_StoreLanding_BigButton_Feature, Text_StoreLanding_RedButton_Feature,
        Text_StoreLanding_YellowButton_Feature, Text_StoreLanding_RedButton_Price, Text_StoreLanding_YellowButton_Price;
    Engine::Ref<Engine::Button> BigButton, RedButton, YellowButton;
    StoreLandingMode BigButtonMode = StoreLandingMode::Dodge, RedButtonMode = StoreLandingMode::Damage,
                     YellowButtonMode = StoreLandingMode::Ammo;
    /// What the landing's own no-thanks passes on.
    bool noThanksInstant = false;

    /// The live remote upgrade_land_modes (3 when unset).
    static int feature_mode();
    static int Price(StoreLandingMode mode);

    void BigButtonClicked();
    void RedButtonClicked();
    void YellowButtonClicked();
    void NoThanksClicked(bool isInstant);
    void UpgradeProperty(StoreLandingMode mode, bool spendMoney);
    void SetButtonAvailability();
    void SetTexts();
    void SetWeaponImage();

    void Awake() override;
    void OnEnable() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    Store::RewardedOffer offer_;
};
