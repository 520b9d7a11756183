#pragma once
// The screens as the gameplay drives them: the prompts, the dodge timer and ammo
// of the HUD, the level's progress bar and label, the magazine of bullet icons.
// The screens stand above the gameplay and include it; the gameplay knows them only
// through these interfaces, which the screen manager, the progress updater and the
// bullet updater implement. Each is the scene's active implementation, asked for
// at the call (a scene without screens: nothing is shown).
#include "game/Seams.h"

namespace Engine {
class GameObject;
}
class Enemy;

class IGameScreens {
public:
    virtual ~IGameScreens() = default;
    virtual void Toggle_TapToRun(bool isShow) = 0;
    virtual void Toggle_DragToShoot(bool isShow) = 0;
    virtual void Toggle_DontKillHostage(bool isShow) = 0;
    virtual void Toggle_AmmoReloadButton(bool isOn) = 0;
    virtual void UpdateAmmoCount(int ammo) = 0;
    virtual void ToggleDodgeTimer(bool isOn, float time) = 0;
    virtual void DeactivateLevelProgressUI() = 0;
    /// A copy of the game flow's freeze-feature template under the HUD, counting down
    /// over `enemy`; null without a template.
    virtual Engine::GameObject* CreateFreezeFeature(Enemy* enemy) = 0;
};

class ILevelProgressDisplay {
public:
    virtual ~ILevelProgressDisplay() = default;
    virtual void UpdateSlider(float progressValue) = 0;
    virtual void UpdateLevelText(int levelNo, bool isBonus) = 0;
    virtual void UpdateMatrixModeLevelText(int levelNo) = 0;
};

class IMagazineDisplay {
public:
    virtual ~IMagazineDisplay() = default;
    virtual void UpdateUIWithBulletCount(int totalCount, int bulletCountToReload) = 0;
    virtual void DecreaseBullet() = 0;
};

namespace Screens {
inline IGameScreens* Game() { return InScene<IGameScreens>::Find(); }
inline ILevelProgressDisplay* Progress() { return InScene<ILevelProgressDisplay>::Find(); }
inline IMagazineDisplay* Magazine() { return InScene<IMagazineDisplay>::Find(); }
} // namespace Screens
