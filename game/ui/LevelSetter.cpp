/*
 * Backs an in-game debug panel that edits stored progress, and colours the row of images showing
 * the place within a five-level cycle. LevelSetter fills its lists and selections from the enum
 * tables and saved preferences when enabled, then installs itself as the panel; a two-finger touch
 * or F2 flips its visibility flag. Most of its actions write to UserPrefs first and then reload
 * the scene or restart the level, so that what is rebuilt reads the new values. Leveldesignui
 * works apart from the panel and paints once at start from the stored level number.
 */
#include "game/ui/LevelSetter.h"

#include <algorithm>
#include <charconv>

#include "core/util/EnumNames.h"
#include "core/util/Log.h"
#include "engine/input/Keys.h"
#include "engine/input/Touch.h"
#include "engine/platform/Clock.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Localization.h"
#include "game/GameTypes.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/LocalizationController.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(LevelSetter, "LevelSetter",
                         field(&LevelSetter::VerticalColor, "VerticalColor"),
                         field(&LevelSetter::AreaColor, "AreaColor"))

EVADE_REGISTER_COMPONENT(Leveldesignui, "Leveldesignui",
                         field(&Leveldesignui::imageList, "imageList"),
                         field(&Leveldesignui::imageListBG, "imageListBG"),
                         field(&Leveldesignui::colorBack, "colorBack"),
                         field(&Leveldesignui::colorCurrent, "colorCurrent"),
                         field(&Leveldesignui::colorNext, "colorNext"),
                         field(&Leveldesignui::colorBackBG, "colorBackBG"),
                         field(&Leveldesignui::colorCurrentBG, "colorCurrentBG"),
                         field(&Leveldesignui::colorNextBG, "colorNextBG"),
                         field(&Leveldesignui::endGameImages, "endGameImages"))

namespace {

// Names keep the order of the enum table, so an index into the list is a position in that table
// and not necessarily the enumerator's value.
template <class E>
std::vector<std::string> NamesOf() {
    std::vector<std::string> names;
    for (const auto& entry : Tolvar::Core::EnumTable<E>()) names.emplace_back(entry.name);
    return names;
}

int IndexOf(const std::vector<std::string>& list, const std::string& name) {
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The match is exact, including case and spaces, which is why callers trim names first. An unknown
// name gives no value.
template <class E>
std::optional<E> ValueNamed(std::string_view name) {
    for (const auto& entry : Tolvar::Core::EnumTable<E>())
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

std::string Trimmed(std::string s) {
    // std::isspace is undefined for negative values, so characters are taken as unsigned char;
    // bytes of UTF-8 text could otherwise be negative.
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

} // namespace

// --- LevelSetter ---------------------------------------------------------------------------

void LevelSetter::OnEnable() {
    Weapons = NamesOf<PlayerGunType>();
    PlayerSkins = NamesOf<PlayerType>();
    // A stored name missing from the list gives -1, which max turns into the first entry, so the
    // selection starts at a valid index whenever the list has entries.
    selectedWeaponIndex = currentSelectedWeapon = std::max(0, IndexOf(Weapons, UserPrefs::GetCurrentWeapon()));
    selectedSkinIndex = currentSelectedSkin = std::max(0, IndexOf(PlayerSkins, UserPrefs::GetSelectedChar()));
    langCodes = LocalizationController::LanguageCodes();
    selectedLangIndex = currentSelectedLang =
        std::max(0, IndexOf(langCodes, Engine::Localization::Get().CurrentCode()));
    // Fingers already down and keys pressed before enabling form the baseline, so they do not flip
    // the panel on the first Update.
    fingersBefore_ = Engine::Touch::Get().FingerCount();
    keyPresses_ = Engine::Keys::Presses(Engine::Key::F2);
    DebugPanel::Install(this);
}

void LevelSetter::OnDisable() { DebugPanel::Remove(this); }

void LevelSetter::Update() {
    // A second finger landing flips the panel once; holding two fingers does not make it
    // flicker open and shut on every frame.
    const size_t fingers = Engine::Touch::Get().FingerCount();
    if (fingers == 2 && fingersBefore_ != 2) IsGUIOn = !IsGUIOn;
    fingersBefore_ = fingers;
    const uint64_t presses = Engine::Keys::Presses(Engine::Key::F2);
    // Several presses may fall between two frames: 3 flip the panel, 2 cancel out. The unsigned
    // difference stays correct even if the counter wraps.
    if ((presses - keyPresses_) % 2 == 1) IsGUIOn = !IsGUIOn;
    keyPresses_ = presses;
}

int LevelSetter::FontSizeFor(int screenHeight) {
    // The bounds are exclusive: a height of exactly 1240 gets 38, not 42.
    if (screenHeight > 1240) return 42;
    if (screenHeight > 1100) return 38;
    if (screenHeight > 800) return 30;
    return 40;
}

bool LevelSetter::IncreaseMoney() {
    const std::string text = Trimmed(money);
    int amount = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), amount);
    // The whole trimmed text must be one positive int. " 250 " credits 250, while "12a" stops
    // before the end, "-5" and "0" are not positive, and a number too large for int sets the error
    // code; each of these is logged and credits nothing.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || amount <= 0) {
        std::string line = "INCREASE MONEY: '";
        line += money;
        line += "' is not an amount to credit";
        Log::Info(this, line);
        return false;
    }
    UserPrefs::IncrementMoney(amount);
    return true;
}

void LevelSetter::NextLevel() {
    // The level number is raised before the restart, so the restarted level can pick it up.
    UserPrefs::IncreaseLevelNo(false);
    if (LevelManager* level = LevelManager::Instance()) level->RestartLevel();
    else ReloadScene();
}

void LevelSetter::UnlockAllWeapons() {
    for (const std::string& name : UserPrefs::GetAllWeaponsAsList())
        if (const auto weapon = ValueNamed<PlayerGunType>(Trimmed(name)); weapon && !UserPrefs::IsWeaponInInventory(Trimmed(name)))
            UserPrefs::AddTo_Inventory_Weapon(*weapon);
    ReloadScene();
}

void LevelSetter::UnlockAllSkins() {
    const std::string all = UserPrefs::GetAllChars();
    size_t start = 0;
    // Splits at commas: "a, b" yields "a", then " b", which is trimmed. The last piece has no
    // comma after it and ends the loop; an empty list gives a single empty piece.
    while (start <= all.size()) {
        const size_t comma = all.find(',', start);
        const std::string name = Trimmed(all.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (const auto skin = ValueNamed<PlayerType>(name); skin && !UserPrefs::IsSkinInInventory(name))
            UserPrefs::AddTo_PlayerSkin_Inventory(*skin);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    ReloadScene();
}

void LevelSetter::SetEventAvailable() {
    UserPrefs::SetMatrixModeIsAvailable(true, Engine::WallClock().LocalNow());
    const int startLevel = UserPrefs::GetRemoteInt(Remote::matrix_event_start_level, 1);
    // Only raises the level: with a start level of 10, a player at 4 moves to 10 and one at 15
    // stays there.
    if (UserPrefs::GetLevelNo() < startLevel) UserPrefs::SetLevelNo(startLevel, false);
    ReloadScene();
}

bool LevelSetter::PickLanguage(int index) {
    // The range check comes before the index is used on langCodes, so an empty list refuses every
    // index. Picking the current language again is refused too, which spares a reload.
    if (index < 0 || index >= static_cast<int>(langCodes.size()) || index == currentSelectedLang) return false;
    if (!LocalizationController::ChooseForRun(langCodes[static_cast<size_t>(index)])) return false;
    // The selection moves only after the language was accepted, so a refusal leaves the indices
    // and the scene as they were.
    selectedLangIndex = currentSelectedLang = index;
    ReloadScene();
    return true;
}

void LevelSetter::ReloadScene() {
    // The level manager does the reload when there is one; scenes without it load their own active
    // scene again by name.
    if (LevelManager* level = LevelManager::Instance()) level->RestartOnlyScene();
    else Engine::SceneManager::LoadScene(Engine::SceneManager::ActiveSceneName());
}

// --- Leveldesignui ---------------------------------------------------------------------------

void Leveldesignui::Start() { ColourFor(UserPrefs::GetLevelNo()); }

void Leveldesignui::ColourFor(int levelNo) {
    currentLevelNo = levelNo;
    // Maps levels to 1 to 5 instead of 0 to 4: level 7 gives 2, and level 10 gives 5.
    levelMod = levelNo % 5 == 0 ? 5 : levelNo % 5;
    const auto paint = [this](std::vector<Engine::Ref<Engine::Image>>& images, const Engine::Color& back,
                              const Engine::Color& current, const Engine::Color& next) {
        // Counting restarts for each list, so icons and backgrounds line up. At level 7 the second
        // image is current; with endGameImages the count starts at 0, so it is the third, and two
        // images before it show as passed.
        x = endGameImages ? 0 : 1;
        for (auto& ref : images) {
            if (Engine::Image* image = ref.Get()) image->color = x == levelMod ? current : x > levelMod ? next : back;
            // Missing images are counted as well, or every image after a gap would take its
            // neighbour's colour.
            ++x;
        }
    };
    paint(imageList, colorBack, colorCurrent, colorNext);
    paint(imageListBG, colorBackBG, colorCurrentBG, colorNextBG);
}
