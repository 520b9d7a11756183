#pragma once
// The offers of the success sequence that unlock things: the gift slider that
// fills a step per level and, when full, unlocks the next weapon of the
// progression (GiftUpdater with its WeaponUnlockUI), and the new skin offered
// for a rewarded video (PlayerUnlockUI).
//
// Each offer is answered once: after a take or a no-thanks, later taps and late
// reports of a video change nothing.
#include <optional>
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "game/GameTypes.h"
#include "game/ui/HudWidgets.h"

/// One object per weapon, each named by its weapon; the unlocked one is shown.
class WeaponUnlockUI : public GameBehaviour {
public:
    std::vector<Engine::Ref<Engine::GameObject>> WeaponList;

    /// Shows exactly the object named after `gun`; false when there is none.
    bool RevealUnlockedWeapon(PlayerGunType gun);
};

class GiftUpdater : public Tolvar::Core::Singleton<GiftUpdater> {
public:
    float SliderDuration = 0.5f;
    Engine::Ref<Engine::GameObject> GiftUnlocked_WeaponTextandButton;
    Engine::Ref<Engine::GameObject> GiftBackGroundEffect;
    Engine::Ref<Engine::GameObject> GiftToUnlock;
    Engine::Ref<Engine::GameObject> RewardedButtons;
    Engine::Ref<Engine::GameObject> NotRewardedButtons;
    Engine::Ref<SimpleSlider> GiftSlider;
    /// The name of the weapon the slider is filling towards.
    Engine::Ref<Engine::Label> Text_NextWeapon;
    bool IncludeVibration = false;

    float finalAmount = 0.0f;
    int gunRewarded = 0;
    std::optional<PlayerGunType> unlockedWeapon;

    /// Finds the next weapon to fill towards, skipping names that are no weapon.
    void AssignNextWeaponOnUI();
    /// Adds this level's step to the stored fraction; the slider moves half a
    /// transition later. Once per showing.
    void UpdateGift();
    void UpdateSlider();
    void UnlockGift();
    void TakeGift();
    void TakeGiftRewarded();
    void NoThanks();
    /// This showing's step has been added and the slider has reached it.
    bool SliderSettled() const { return settled_; }
    /// The gift was answered (taken or declined).
    bool Answered() const { return answered_; }

    void Awake() override { AssignNextWeaponOnUI(); }
    void Start() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    void SliderReached();
    void Own(PlayerGunType weapon);
    void Close();

    bool updated_ = false;
    bool settled_ = false;
    bool answered_ = false;
    bool adPending_ = false;
};

/// The new skin offer: the skin is shown, and a rewarded video gives it.
class PlayerUnlockUI : public GameBehaviour {
public:
    /// One preview per skin, each named by its skin.
    std::vector<Engine::Ref<Engine::GameObject>> PlayerSkins;
    Engine::Ref<Engine::Label> Text_SkinName;
    bool isTaken = false;
    PlayerType playerType = PlayerType::fbi_mavi;

    void UnlockPlayer(PlayerType type);
    void TakeCharacter();
    void NoThanks();

    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    bool adPending_ = false;
};
