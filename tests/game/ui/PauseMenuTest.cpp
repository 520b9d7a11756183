// The pause in the shipped game scene, as a player meets it: the HUD's button in
// the middle of a dodge, the back key, and the game going to the background.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"
#include "game/ui/PauseMenu.h"
#include "game/ui/UIManager.h"

using Tolvar::Utils::UserPrefs;

namespace {

class PauseMenuTest : public LevelTesting::LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        player_.Uninstall();   // the scene's own player plays
    }
    void TearDown() override {
        Engine::SetFiles(nullptr);
        LevelFlowTest::TearDown();
    }
    static Engine::Button* ButtonNamed(const std::string& name) {
        for (Engine::Button* b : Engine::World::Get().FindObjectsOfType<Engine::Button>(true))
            if (b->gameObject()->name() == name) return b;
        return nullptr;
    }
    /// Level 3 started and played into its first dodge.
    void PlayIntoADodge() {
        UserPrefs::SetRemote(Remote::dodge_timer_toggle, true);
        UserPrefs::SetLevelNo(3, false);
        ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
        Frames(2);
        Tap();
        PlayerController* player = PlayerController::Instance();
        ASSERT_TRUE(FramesUntil([&] { return player->CurrPlayerState.Value() == PlayerState::Dodging; }, 3600));
        Seconds(0.5);   // bullets in the air, the countdown running
    }
    /// Everything a player could see move: bullets, the body's bones, the countdown, the clocks.
    static std::vector<double> World() {
        std::vector<double> w{Engine::Time::time(), Engine::Time::unscaledTime()};
        for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
            const glm::vec3 p = b->transform()->position();
            w.insert(w.end(), {p.x, p.y, p.z});
        }
        // The scene's objects (the interface's rectangles are laid out anew as the panel opens).
        for (Engine::Transform* t : Engine::World::Get().FindObjectsOfType<Engine::Transform>(true)) {
            if (dynamic_cast<Engine::RectTransform*>(t)) continue;
            const glm::vec3 p = t->position();
            w.insert(w.end(), {p.x, p.y, p.z});
        }
        UIManager* ui = UIManager::Instance();
        w.push_back(ui->Image_DodgeTimer->fillAmount);
        w.push_back(std::stod(ui->Text_DodgeTimer->text));
        return w;
    }
};

TEST_F(PauseMenuTest, TheHudButtonStopsADodgeDeadAndResumeGoesOnWhereItStopped) {
    PlayIntoADodge();
    PauseMenu* menu = PauseMenu::Instance();
    ASSERT_NE(menu, nullptr) << "the pause is in the screens";
    ASSERT_FALSE(Engine::World::Get().FindObjectsOfType<Bullet>().empty()) << "a dodge with bullets in the air";
    const std::vector<double> before = World();

    ASSERT_TRUE(ButtonNamed("PauseButton")->Press());
    EXPECT_TRUE(Engine::Loop::paused());
    EXPECT_TRUE(menu->View_Pause->IsVisible());
    Tap();   // a finger on the paused scene bends nobody
    Seconds(30.0);   // far past the dodge's countdown
    EXPECT_EQ(World(), before) << "nothing moved in thirty paused seconds";
    EXPECT_EQ(PlayerController::Instance()->CurrPlayerState.Value(), PlayerState::Dodging);

    // The panel's switches are the player's settings.
    Engine::Toggle* sound = menu->SoundToggle.Get();
    ASSERT_NE(sound, nullptr);
    ASSERT_TRUE(sound->Press());
    EXPECT_EQ(UserPrefs::GetSound(), sound->isOn());

    ASSERT_TRUE(ButtonNamed("Button_Pause_Resume")->Press());
    EXPECT_FALSE(Engine::Loop::paused());
    EXPECT_FALSE(menu->View_Pause->IsVisible());
    Frames(1);
    EXPECT_NE(World(), before) << "the dodge goes on";
    EXPECT_EQ(PlayerController::Instance()->CurrPlayerState.Value(), PlayerState::Dodging)
        << "with the seconds it had left";
}

TEST_F(PauseMenuTest, GoingToTheBackgroundPausesAndSavesTheProfileInOneDurableWrite) {
    PlayIntoADodge();
    auto files = std::make_shared<Engine::FaultyFileSystem>();
    Engine::SetFiles(files);
    UserPrefs::IncrementMoney(4321);
    ASSERT_TRUE(LocalPrefs::FlushPendingSaves());
    const int writes = files->WritesSeen();
    Engine::Application::Raise(Engine::Application::Signal::FocusLost);
    EXPECT_TRUE(Engine::Loop::paused());
    EXPECT_EQ(files->WritesSeen(), writes + 1) << "one write, on the spot";
    const std::optional<std::string> text = LocalPrefs::ReadProfileText(LocalPrefs::defaultFileName);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(std::to_string(UserPrefs::GetMoney())), std::string::npos) << "the money is on disk";

    // Coming back leaves it paused for the player; the back key then resumes, and again pauses.
    Engine::Application::Raise(Engine::Application::Signal::FocusGained);
    EXPECT_TRUE(Engine::Loop::paused());
    Engine::Application::Raise(Engine::Application::Signal::Back);
    EXPECT_FALSE(Engine::Loop::paused());
    Engine::Application::Raise(Engine::Application::Signal::Back);
    EXPECT_TRUE(Engine::Loop::paused());

    // Restarting from the panel plays the level again, running.
    ASSERT_TRUE(ButtonNamed("Button_Pause_Restart")->Press());
    EXPECT_FALSE(Engine::Loop::paused());
    Frames(2);
    EXPECT_EQ(PlayerController::Instance()->CurrPlayerState.Value(), PlayerState::Idle);
}

} // namespace

TEST_F(PauseMenuTest, TheButtonShowsOnlyWhileALevelIsPlayed) {
    UserPrefs::SetLevelNo(3, false);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    Frames(2);
    PauseMenu* menu = PauseMenu::Instance();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->PauseButton->activeSelf()) << "the start screen has its own settings";
    Tap();
    Frames(2);
    EXPECT_TRUE(menu->PauseButton->activeSelf()) << "the level runs";
    // Nobody bends the body: the volley ends the level.
    GameManager* gm = GameManager::Instance();
    ASSERT_TRUE(FramesUntil([&] { return gm->GetGameState() == GameState::GameFailed; }, 60 * 120));
    Frames(1);
    EXPECT_FALSE(menu->PauseButton->activeSelf()) << "nothing to pause behind the FAILED screen";
}
