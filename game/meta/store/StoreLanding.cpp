/*
 * Deals three upgrades over the landing's buttons and applies those the player takes. When enabled
 * after a won level it sets the weapon picture, then SetTexts picks the deal and records a mode
 * for each button, and SetButtonAvailability prices the paid buttons by those modes, so it has to
 * come after. The red and yellow buttons pay through Store::Purchase. The big button goes through
 * a rewarded offer, gets its upgrade without payment and then moves on to the next level.
 */
#include "game/meta/store/StoreLanding.h"

#include <algorithm>
#include <random>

#include "engine/platform/Random.h"
#include "game/Seams.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/meta/store/UpgradeButtons.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AudioController.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(StoreLanding, "StoreLanding",
    field(&StoreLanding::weaponSprites, "weaponSprites"),
    field(&StoreLanding::Image_StoreLandingBigButton, "Image_StoreLandingBigButton"),
    field(&StoreLanding::Text_StoreLanding_BigButton_Feature, "Text_StoreLanding_BigButton_Feature"),
    field(&StoreLanding::Text_StoreLanding_RedButton_Feature, "Text_StoreLanding_RedButton_Feature"),
    field(&StoreLanding::Text_StoreLanding_YellowButton_Feature, "Text_StoreLanding_YellowButton_Feature"),
    field(&StoreLanding::Text_StoreLanding_RedButton_Price, "Text_StoreLanding_RedButton_Price"),
    field(&StoreLanding::Text_StoreLanding_YellowButton_Price, "Text_StoreLanding_YellowButton_Price"),
    field(&StoreLanding::BigButton, "BigButton"),
    field(&StoreLanding::RedButton, "RedButton"),
    field(&StoreLanding::YellowButton, "YellowButton"),
    field(&StoreLanding::noThanksInstant, "noThanksInstant"))

namespace {
int LevelNo() { return LevelManager::LevelNoOfThisRun(); }
// Any name other than Damage or Dodge counts as Ammo, including a misspelt entry in modes.
StoreLandingMode ModeNamed(const std::string& name) {
    if (name == "Damage") return StoreLandingMode::Damage;
    if (name == "Dodge") return StoreLandingMode::Dodge;
    return StoreLandingMode::Ammo;
}
void SetText(const Engine::Ref<Engine::Label>& l, const std::string& text) {
    if (Engine::Label* label = l.Get()) label->text = text;
}
// This class only switches buttons off; nothing in it sets interactable back to true.
void Disable(const Engine::Ref<Engine::Button>& b) {
    if (Engine::Button* button = b.Get()) button->interactable = false;
}
} // namespace

int StoreLanding::feature_mode() { return UserPrefs::GetRemoteQuillon<int>(Remote::upgrade_land_modes, 3); }

int StoreLanding::Price(StoreLandingMode mode) {
    switch (mode) {
    case StoreLandingMode::Dodge: return UserPrefs::GetCurrentDodgePrice();
    case StoreLandingMode::Ammo: return UserPrefs::GetCurrentAmmoPrice();
    case StoreLandingMode::Damage: return UserPrefs::GetCurrentDamagePrice();
    }
    return 0;
}

void StoreLanding::Awake() { modes = {"Dodge", "Damage", "Ammo"}; }

void StoreLanding::OnEnable() {
    const GameManager* gm = GameManager::Instance();
    // Enabled in any other game state, the landing keeps the texts and buttons it already has.
    if (!gm || gm->GetGameState() != GameState::GameSuccess) return;
    SetWeaponImage();
    SetTexts();
    SetButtonAvailability();
}

void StoreLanding::SetWeaponImage() {
    Engine::Image* image = Image_StoreLandingBigButton.Get();
    if (!image) return;
    const std::string weapon = UserPrefs::GetCurrentWeapon();
    // A sprite matches when its name ends with the weapon's: for a weapon "Uzi", "Icon_Uzi" fits
    // and "Uzi_Icon" does not. An empty weapon name is ruled out because every string ends with
    // it. The first match wins, and with none the picture stays.
    for (const std::string& sprite : weaponSprites)
        if (!weapon.empty() && sprite.size() >= weapon.size() &&
            sprite.compare(sprite.size() - weapon.size(), weapon.size(), weapon) == 0) {
            image->sprite = sprite;
            return;
        }
}

void StoreLanding::SetTexts() {
    // A deal is the free upgrade, then the red and the yellow paid ones. feature_mode 0, 1
    // and 2 fix it; any other draws the free one from the modes, the rest follow in order.
    static const std::vector<std::string> kFixedDeals[] = {
        {"Dodge", "Damage", "Ammo"}, {"Ammo", "Damage", "Dodge"}, {"Damage", "Dodge", "Ammo"}};
    const int fixed = feature_mode();
    std::vector<std::string> deal;
    if (fixed >= 0 && fixed < 3) {
        deal = kFixedDeals[fixed];
    } else {
        // The fallback list guarantees at least one entry, which deal[0] below relies on.
        deal = modes.empty() ? std::vector<std::string>{"Dodge", "Damage", "Ammo"} : modes;
        const int i = Engine::EngineRandom().Range(0, static_cast<int>(deal.size()));
        // Moves entry i to the front and keeps the order of the rest: Dodge, Damage, Ammo with i =
        // 2 becomes Ammo, Dodge, Damage. An i equal to the size would run past the end, so this
        // needs Range to exclude its upper bound.
        std::rotate(deal.begin(), deal.begin() + i, deal.begin() + i + 1);
    }
    SetText(Text_StoreLanding_BigButton_Feature, deal[0] + " Upgrade +1");
    BigButtonMode = ModeNamed(deal[0]);
    auto paid = [&deal](size_t at, const Engine::Ref<Engine::Label>& feature, const Engine::Ref<Engine::Label>& price,
                        StoreLandingMode& mode) {
        // A modes list with fewer than three entries leaves the remaining button's mode and texts
        // unchanged.
        if (deal.size() <= at) return;
        mode = ModeNamed(deal[at]);
        SetText(feature, deal[at] + " +1");
        SetText(price, std::to_string(Price(mode)));
    };
    paid(1, Text_StoreLanding_RedButton_Feature, Text_StoreLanding_RedButton_Price, RedButtonMode);
    paid(2, Text_StoreLanding_YellowButton_Feature, Text_StoreLanding_YellowButton_Price, YellowButtonMode);
}

void StoreLanding::SetButtonAvailability() {
    const int money = UserPrefs::GetMoney();
    // Having exactly the price is enough to keep a button on.
    if (money < Price(RedButtonMode)) Disable(RedButton);
    if (money < Price(YellowButtonMode)) Disable(YellowButton);
}

void StoreLanding::RedButtonClicked() {
    Quillon::Event("upgrade_land_clicked", LevelNo());
    // Switched off ahead of the purchase, and it stays off whatever the purchase returns.
    Disable(RedButton);
    UpgradeProperty(RedButtonMode, true);
}

void StoreLanding::YellowButtonClicked() {
    Quillon::Event("upgrade_land_clicked", LevelNo());
    Disable(YellowButton);
    UpgradeProperty(YellowButtonMode, true);
}

void StoreLanding::BigButtonClicked() {
    // The offer holds while the big button is interactable, and the reward switches that off.
    // Leaving for the next level comes last, after the upgrade has been granted.
    offer_.Show(
        this, [this] { return BigButton && BigButton->interactable; },
        [this] {
            Quillon::Event("upgrade_land_rewarded", LevelNo());
            Disable(BigButton);
            UpgradeProperty(BigButtonMode, false);
            NoThanksClicked(true);
        });
}

namespace {
void Raise(StoreLandingMode mode) {
    switch (mode) {
    case StoreLandingMode::Dodge: UserPrefs::IncrementIdleDodgeTimeLevel(); break;
    case StoreLandingMode::Ammo: UserPrefs::IncrementIdleAmmoLevel(); break;
    case StoreLandingMode::Damage: UserPrefs::IncrementIdleDamageLevel(); break;
    }
}
} // namespace

void StoreLanding::UpgradeProperty(StoreLandingMode mode, bool spendMoney) {
    if (!spendMoney) {
        Store::Grant([mode] { Raise(mode); });
        return;
    }
    // The price is read before Raise runs, so the player pays for the level being bought and not
    // for the one after it.
    if (Store::Purchase(Price(mode), [mode] { Raise(mode); }))
        AudioController::Play(&AudioController::ButtonClick, HapticType::SoftImpact);
    // Money and prices may both have changed, so the paid buttons are checked again.
    SetButtonAvailability();
}

void StoreLanding::NoThanksClicked(bool isInstant) {
    // With no ILandingExit in the scene the call does nothing.
    if (ILandingExit* exit = InScene<ILandingExit>::Find()) exit->CallNextLevel(isInstant);
}

// The landing's own no-thanks passes on the flag set in the scene, while the big button's path
// passes true.
bool StoreLanding::OnMessage(const std::string& name, const std::any&) {
    if (name == "BigButtonClicked") BigButtonClicked();
    else if (name == "RedButtonClicked") RedButtonClicked();
    else if (name == "YellowButtonClicked") YellowButtonClicked();
    else if (name == "NoThanksClicked") NoThanksClicked(noThanksInstant);
    else return false;
    return true;
}
