#include "game/gameplay/level/LevelManager.h"
#include "game/services/LocalizationController.h"

#include <cmath>
#include <functional>

#include "core/util/Log.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "game/Globals.h"
#include "game/cosmetics/ColorManager.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/Level.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/Quillon.h"
#include "game/gameplay/level/Screens.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

// Only the scene-set fields; the level number, the placed level and the event
// flag are the run's own.
EVADE_REGISTER_COMPONENT(LevelManager, "LevelManager",
    field(&LevelManager::LevelsFolder, "LevelsFolder"),
    field(&LevelManager::LevelPrefix, "LevelPrefix"),
    field(&LevelManager::EventLevelPrefix, "EventLevelPrefix"),
    field(&LevelManager::CurrentLevel, "CurrentLevel"),
    field(&LevelManager::ColorFivePath, "ColorFivePath"),
    field(&LevelManager::ColorFiveOverridedPath, "ColorFiveOverridedPath"),
    field(&LevelManager::LevelCountForColorChange, "LevelCountForColorChange"),
    field(&LevelManager::ColorSelection, "ColorSelection", Tolvar::Core::EnumTable<::ColorSelection>()))

namespace {

/// The scene every level is played in.
constexpr const char* kGameScene = "Game";

/// Level n past the last of `count` templates plays template n mod count (count for 0).
int Wrap(int levelNo, int count) {
    if (count <= 0) return levelNo;
    const int t = levelNo % count;
    return t <= 0 ? t + count : t;
}

} // namespace

// --- The level number and the template ------------------------------------------------------

LevelManager* LevelManager::Instance() {
    static Engine::Ref<LevelManager> cached;
    if (LevelManager* m = cached.Get()) return m;
    cached.Reset(Engine::World::Get().FindObjectOfType<LevelManager>());
    return cached.Get();
}

int LevelManager::LevelNoOfThisRun() {
    const LevelManager* m = Instance();
    return m ? m->CurrentLevelNo : UserPrefs::GetLevelNo();
}

std::string BaseLevelManager::LevelPath(int templateNo) const {
    return LevelsFolder + "/" + LevelPrefix + std::to_string(templateNo);
}

bool BaseLevelManager::GetIfLevelExist(int levelNo) const {
    // A missing template is an answer here; one that is there but cannot be read
    // is a fault of the content, and Resources logs it with the file and JSON path.
    if (levelNo < 1 || !Engine::Resources::Exists(LevelPath(levelNo))) return false;
    return Engine::Resources::Load(LevelPath(levelNo)) != nullptr;
}

int BaseLevelManager::GetExistingLevelCount() const {
    // Only the files are looked at: loading every template to count them would
    // cost more than the level itself. A file that then fails to load is caught
    // when it is placed.
    int n = 0;
    while (Engine::Resources::Exists(LevelPath(n + 1))) ++n;
    return n;
}

int BaseLevelManager::TemplateNumberFor(int levelNo, const std::vector<int>& levelOrder, int count) {
    if (levelOrder.empty()) return levelNo > count ? Wrap(levelNo, count) : levelNo;
    const int s = static_cast<int>(levelOrder.size());
    int index = levelNo <= s ? levelNo - 1 : levelNo % s - 1;
    if (index < 0) index = s - 1;
    return levelOrder[static_cast<size_t>(index)];
}

bool BaseLevelManager::PlaceLevel(const std::string& path) {
    std::string error;
    std::shared_ptr<Engine::Template> tmpl = Engine::Resources::Load(path, &error);
    if (!tmpl) {
        Log::Error(this, "The level template " + path + " cannot be loaded: " + error);
        return false;
    }
    Engine::GameObject* copy = Instantiate(*tmpl, glm::vec3(0.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (!copy) {
        Log::Error(this, "The level template " + path + " cannot be placed");
        return false;
    }
    CurrentLevelGO.Reset(copy);
    if (!CurrentLevel) CurrentLevel.Reset(copy->GetComponent<Level>());
    if (!CurrentLevel) Log::Error(this, "The level template " + path + " has no Level on its root");
    return true;
}

bool BaseLevelManager::CreateLevel() {
    int n = UserPrefs::GetLevelNo();
    if (n < 1) {
        // No level below the first exists; the record is mended so that winning moves on from 1.
        Log::Warning(this, "The stored level " + std::to_string(n) + " is below 1: level 1 is played");
        n = 1;
        UserPrefs::SetLevelNo(1, false);
    }
    CurrentLevelNo = n;

    int count = UserPrefs::GetTotalLevelCount();
    if (count <= 0) count = GetExistingLevelCount();
    TotalLevelCount = count;

    const std::vector<int> order = UserPrefs::GetLevelOrderAsList();
    int t = TemplateNumberFor(n, order, count);
    if (!order.empty() && !GetIfLevelExist(t)) t = Wrap(n, count);

    bool placed = GetIfLevelExist(t) && PlaceLevel(LevelPath(t));
    // The stored count or the order names a template the game does not carry (or
    // one that cannot be read): wrap over the templates that are there instead,
    // taking the next one that places.
    const int existing = placed ? 0 : GetExistingLevelCount();
    for (int k = 0; k < existing && !placed; ++k) {
        const int fallback = Wrap(n + k, existing);
        if (fallback == t || !GetIfLevelExist(fallback)) continue;
        Log::Warning(this, "No usable level template " + LevelPath(t) + ": level " + std::to_string(n) + " plays " +
                               LevelPath(fallback));
        placed = PlaceLevel(LevelPath(fallback));
    }
    if (!placed) {
        Log::Error(this, "No level template can be placed for level " + std::to_string(n) + " (under " +
                             LevelsFolder + "/" + LevelPrefix + ")");
        return false;
    }
    if (ILevelProgressDisplay* progress = Screens::Progress()) progress->UpdateLevelText(n, false);
    return true;
}

bool BaseLevelManager::CreateMatrixModeLevel() {
    if (!UserPrefs::GetMatrixModeIsOn()) return false;
    const std::optional<MatrixMode> next = UserPrefs::GetNextMatrixModeLevel();
    // A challenge that cannot be built switches the event off: the run becomes a
    // normal level, and the next load does not try the same challenge again.
    const auto giveUp = [this](const std::string& why) {
        Log::Warning(this, why + ": Matrix mode is switched off and a normal level is played");
        UserPrefs::SetMatrixModeOnOff(false);
        return false;
    };
    if (!next) return giveUp("Matrix mode is on but every challenge is finished");
    const int n = next->LevelNo;
    const std::string path = LevelsFolder + "/" + EventLevelPrefix + std::to_string(n);
    if (!PlaceLevel(path)) return giveUp("The Matrix challenge " + path + " cannot be placed");
    CurrentLevelNo = CurrentMatrixLevelNo = n;
    if (ILevelProgressDisplay* progress = Screens::Progress()) progress->UpdateMatrixModeLevelText(n);
    return true;
}

void BaseLevelManager::Awake() {
    LocalizationController::SetLanguage();
    LoadColorLists();
    if (!CreateMatrixModeLevel()) CreateLevel();
    SetColorSelection();
    // The ads and the level's money ask for the level being played: after a win
    // the stored number is already the next one. The answer needs no manager to
    // outlive (it falls back to the stored number), so it stays installed.
    UserPrefs::SetCurrentLevelSource(&LevelManager::LevelNoOfThisRun);
}

int BaseLevelManager::IncreaseLevelNo(bool isBonusAvailable) { return UserPrefs::IncreaseLevelNo(isBonusAvailable); }

// --- Colours ------------------------------------------------------------------------------------

void BaseLevelManager::LoadColorLists() {
    // A list already filled (by a test or an earlier wake) is kept.
    const auto load = [this](const std::string& path, ColorFiveScriptable& into) {
        if (!into.Colors.empty() || path.empty()) return;
        std::vector<std::string> errors;
        if (std::optional<ColorFiveScriptable> list = LoadColorFive(path, &errors)) into = std::move(*list);
        for (const std::string& e : errors) Log::Error(this, e);
    };
    load(ColorFivePath, _ColorFiveScriptable);
    load(ColorFiveOverridedPath, _ColorFiveScriptable_Overrided);
}

void BaseLevelManager::SetColorSelection() {
    ColorSelection = ::ColorSelection::LevelAssignedColor;
    GetLevelColorNo();
    ColorManager* cm = ColorManager::Instance();
    if (!cm) return;
    const Level* level = CurrentLevel.Get();
    if (cm->makeGreenAllScene) cm->SetLevelColors(ColorManager::kGreenSceneIndex, _ColorFiveScriptable_Overrided);
    else if (level && level->overrideColor) cm->SetLevelColors(SelectedColorNo, _ColorFiveScriptable_Overrided);
    else cm->SetLevelColors(SelectedColorNo, _ColorFiveScriptable);
    SelectedColorNo = cm->ChoosenColorNo;
}

int BaseLevelManager::GetLevelColorNo() {
    const int c = static_cast<int>(_ColorFiveScriptable.Colors.size());
    int number = 0;
    switch (ColorSelection) {
    case ::ColorSelection::LevelAssignedColor: {
        const int per = LevelCountForColorChange > 0 ? LevelCountForColorChange : 1;
        // ceiling(level / per) - 1 in whole numbers: levels 1..3 colour 0, 4..6 colour 1 ...
        const int q = CurrentLevelNo / per + (CurrentLevelNo % per > 0 ? 1 : 0);
        number = q - 1;
        if (c != 0 && number >= c) number %= c;
        break;
    }
    case ::ColorSelection::RandomizeColor:
        number = c > 0 ? Globals::Rand().Range(0, c) : 0;
        break;
    case ::ColorSelection::SelectColor:
        number = std::max(0, std::min(SelectedColorNo, c - 1));
        break;
    }
    if (const Level* level = CurrentLevel.Get(); level && level->overrideColor) number = level->overridedColorNo;
    SelectedColorNo = number;
    return number;
}

// --- Leaving the scene ----------------------------------------------------------------------

void BaseLevelManager::ReleaseAndReload() {
    // PoolManager: every spawned object back to its pool; Tweens: kill every running tween.
    Engine::Scheduler::Get().CancelAll();
    Engine::StopAllRoutines(this);
    Engine::SceneManager::LoadScene(kGameScene);
}

void BaseLevelManager::RestartLevel() {
    // With the interstitial-before-claim switch on, the claim has shown it already.
    if (!UserPrefs::GetInterstitialBeforeClaim() && ADManager::Exists()) ADManager::Instance()->ShowInterstitial();
    if (GameManager* gm = GameManager::Instance()) gm->SetGameRestarting();
    if (!IsEventSent) {
        IsEventSent = true;
        Quillon::LevelFailed(CurrentLevelNo);
        Log::InfoBold(this, "EVENT - LEVEL FAILED : " + std::to_string(CurrentLevelNo));
    }
    ReleaseAndReload();
}

void BaseLevelManager::NextLevel() {
    UserPrefs::SetNextLevelButtonClicked(true);
    RestartLevel();
}

void BaseLevelManager::RestartOnlyScene() {
    if (GameManager* gm = GameManager::Instance()) gm->SetGameRestarting();
    ADManager::Instance()->ShowInterstitial();   // its own rules decide
    ReleaseAndReload();
}

void BaseLevelManager::RestartFromTopRightButton() {
    Quillon::Event("RestartedLevel_TopRightButton", CurrentLevelNo);
    if (GameManager* gm = GameManager::Instance()) gm->SetGameRestarting();
    ReleaseAndReload();
}
