#pragma once
// The testers' panel: money, the next level, every weapon and skin, the Matrix event
// and the language, drawn with the immediate-mode interface over the game (the desktop
// program draws it; this object holds its state and does what its buttons say, so a
// headless test presses the same buttons). It is in the game only when the program is
// started with --debug-panel; while it exists the ad manager shows no banner and no
// interstitial. F2 or a second finger landing opens and closes it.
//
// Leveldesignui colours a row of five level markers by the level's place in its group.
#include <cstdint>
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "game/services/DebugPanel.h"

namespace Engine {
class Image;
}

class LevelSetter : public Tolvar::Core::Singleton<LevelSetter>, public IDebugPanel {
public:
    const char* TypeName() const override { return "LevelSetter"; }

    // --- fields (the values of a new panel) --------------------------------------------
    bool IsGUIOn = false;
    std::string money;   ///< the money box's text (at most 3 characters)
    Engine::Color VerticalColor{0.1f, 0.1f, 0.1f, 0.85f};
    Engine::Color AreaColor{0.0f, 0.0f, 0.0f, 0.6f};
    std::vector<std::string> Weapons, PlayerSkins;
    std::vector<std::string> DodgeFirst{"DodgeFirst", "ShootFirst"};
    int currentSelectedWeapon = 0, currentSelectedSkin = 0, currentSelectedDodgeFirst = 0;
    int selectedWeaponIndex = -1, selectedSkinIndex = -1, selectedLangIndex = -1;
    int currentSelectedLang = 0;
    std::vector<std::string> langCodes;

    static constexpr size_t kMoneyCharacters = 3;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // IDebugPanel
    bool IsOpen() const override { return IsGUIOn; }
    void SetOpen(bool open) override { IsGUIOn = open; }

    /// The panel's font size for a screen this many pixels high.
    static int FontSizeFor(int screenHeight);

    // --- the buttons ---------------------------------------------------------------------
    /// "INCREASE MONEY": credits the money box's amount when the whole text is a number
    /// above 0; false (nothing credited) otherwise.
    bool IncreaseMoney();
    /// "NEXT LEVEL": the next level number (no bonus level), and the level built again.
    void NextLevel();
    /// "UNLOCK ALL WEAPONS" / "UNLOCK ALL SKINS": every catalogue entry that names one,
    /// in the inventory once; then the scene again.
    void UnlockAllWeapons();
    void UnlockAllSkins();
    /// "SET EVENT AVAILABLE": the Matrix event open now, reachable from the current level.
    void SetEventAvailable();
    /// A code of the language grid picked; false when it is the current one (nothing to do).
    bool PickLanguage(int index);

private:
    /// Reloads the game scene (the panel itself stays: it outlives scenes).
    static void ReloadScene();
    size_t fingersBefore_ = 0;
    uint64_t keyPresses_ = 0;
};

class Leveldesignui : public GameBehaviour {
public:
    const char* TypeName() const override { return "Leveldesignui"; }

    int currentLevelNo = 0, levelMod = 0;
    std::vector<Engine::Ref<Engine::Image>> imageList, imageListBG;
    Engine::Color colorBack{0.5f, 0.5f, 0.5f, 1}, colorCurrent{1, 0.85f, 0.1f, 1}, colorNext{1, 1, 1, 1};
    Engine::Color colorBackBG{0.2f, 0.2f, 0.2f, 1}, colorCurrentBG{0.5f, 0.4f, 0.0f, 1}, colorNextBG{0.4f, 0.4f, 0.4f, 1};
    bool endGameImages = false;
    int x = 1;

    void Start() override;
    /// The colours for level `levelNo` (Start uses the stored level).
    void ColourFor(int levelNo);
};
