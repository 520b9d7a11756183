#pragma once
// Levels are templates in the resources ("Levels/Level12"), loaded by number into
// the one game scene. The level manager picks the template for the stored level
// number (through the level order, wrapping past the last template), places it,
// keeps the number and the Level for everyone else, picks the level's colour
// set, and performs every way out of the running scene by reloading it.
//
// The player always sees the stored number; only the template wraps: with the
// default order 1..70, level 71 plays template 1.
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "core/util/EnumNames.h"
#include "engine/core/Color.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "game/cosmetics/ColorSets.h"

class Level;

/// How the level's colour number is chosen.
enum class ColorSelection : int {
    LevelAssignedColor = 0,
    SelectColor = 1,
    RandomizeColor = 2,
};
TOLVAR_ENUM_NAMES(ColorSelection, LevelAssignedColor, SelectColor, RandomizeColor)

class BaseLevelManager : public GameBehaviour {
public:
    std::string LevelsFolder = "Levels";
    std::string LevelPrefix = "Level";
    std::string EventLevelPrefix = "Matrix";
    /// Number of normal level templates assumed to exist.
    int TotalLevelCount = 0;
    /// Level number of this run (the Matrix level number in a Matrix run).
    int CurrentLevelNo = 0;
    int CurrentMatrixLevelNo = 0;
    Engine::Ref<Engine::GameObject> CurrentLevelGO;
    Engine::Ref<Level> CurrentLevel;
    /// Where the two colour lists are read from when the manager wakes.
    std::string ColorFivePath = "Colors/ColorFive";
    std::string ColorFiveOverridedPath = "Colors/ColorFiveOverrided";
    /// The level colour sets.
    ColorFiveScriptable _ColorFiveScriptable;
    /// The sets used when a level overrides its colour or the whole scene goes green.
    ColorFiveScriptable _ColorFiveScriptable_Overrided;
    int SelectedColorNo = 0;
    /// Consecutive levels that share one colour set.
    int LevelCountForColorChange = 3;
    ::ColorSelection ColorSelection = ::ColorSelection::LevelAssignedColor;
    /// The level-failed analytics call was made in this scene.
    bool IsEventSent = false;

    /// Places the normal level for the stored level number. False (with an error in
    /// the log) when no template at all can be placed; the scene then stays up
    /// without a level.
    bool CreateLevel();
    /// Places the next unfinished Matrix challenge when Matrix mode is on.
    bool CreateMatrixModeLevel();
    /// Picks the level's colour number and has the colour manager paint the
    /// level with it (entry 11 of the overriding list when the scene goes green).
    void SetColorSelection();
    int GetLevelColorNo();

    /// Advances the stored progress: level + 1, except that with a bonus available
    /// every third level is played twice (the second time as the bonus run).
    /// Returns the new level number.
    static int IncreaseLevelNo(bool isBonusAvailable = false);
    bool GetIfLevelExist(int levelNo) const;
    /// The number of the last of Level1, Level2, ... before the first missing one.
    int GetExistingLevelCount() const;

    /// The failure screen's decline button and the debug panel.
    void RestartLevel();
    /// The Matrix mode event and the debug panel: no analytics.
    void RestartOnlyScene();
    /// The level-end screen: the next run sends the level-start event.
    void NextLevel();
    void RestartFromTopRightButton();

    /// The template number level `levelNo` plays, by the level order (empty: none)
    /// and the template count, before any check that the template exists.
    static int TemplateNumberFor(int levelNo, const std::vector<int>& levelOrder, int count);

    void Awake() override;

private:
    void LoadColorLists();
    std::string LevelPath(int templateNo) const;
    bool PlaceLevel(const std::string& path);
    /// The releases shared by the four ways out, then the reload.
    void ReleaseAndReload();
};

class LevelManager : public BaseLevelManager {
public:
    /// The level manager of the loaded scene, or null.
    static LevelManager* Instance();
    /// CurrentLevelNo of the scene's level manager, else the stored level number.
    static int LevelNoOfThisRun();
};
