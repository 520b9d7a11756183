/*
 * Runs the flow of one level: Awake loads the profile and remote values, Start picks the first
 * checkpoint, a tap sets the game running, SetNextCheckpoint advances the progress, and SetGameEnd
 * closes the run. State changes go through CurrentGameState, whose subscription from OnEnable
 * leads to GameStateChanged for sounds, haptics, ads and the return to normal speed. The player,
 * progress display, screens and cameras are looked up when needed and skipped when absent.
 */
#include "game/gameplay/level/GameManager.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "core/util/EnumNames.h"
#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Resources.h"
#include "engine/time/Time.h"
#include "game/GameTypes.h"
#include "game/Globals.h"
#include "game/gameplay/level/FlowPlayer.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/CamManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/DebugPanel.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"
#include "game/services/AudioController.h"
#include "game/gameplay/level/Screens.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

namespace {

// The physics step at a time scale of 1; it always follows the time scale.
constexpr double kFixedStepAtScaleOne = 0.02;

std::string StateName(GameState state) { return std::string(Tolvar::Core::EnumName(state)); }

} // namespace

EVADE_REGISTER_COMPONENT(GameManager, "GameManager",
    field(&GameManager::PlayerStartType, "PlayerStartType", Tolvar::Core::EnumTable<PlayerStart>()),
    field(&GameManager::EnemyStartType, "EnemyStartType", Tolvar::Core::EnumTable<EnemyAwareness>()),
    field(&GameManager::PlayerDodgeType, "PlayerDodgeType", Tolvar::Core::EnumTable<PlayerDodge>()),
    field(&GameManager::BreakDanceNo, "BreakDanceNo"),
    field(&GameManager::AnimationLength_BeforeDodge, "AnimationLength_BeforeDodge"),
    field(&GameManager::EnemiesCover, "EnemiesCover"),
    field(&GameManager::EndDodgeWhenAllGreen, "EndDodgeWhenAllGreen"),
    field(&GameManager::EnemyCheckForViewportLimits, "EnemyCheckForViewportLimits"),
    field(&GameManager::WaitForTapOnCheckpoints, "WaitForTapOnCheckpoints"),
    field(&GameManager::FractureObjectBulletForce, "FractureObjectBulletForce"),
    field(&GameManager::PlayerRagdollLayer, "PlayerRagdollLayer"),
    field(&GameManager::OverrideSensitivity, "OverrideSensitivity"),
    field(&GameManager::MoveSensitivity, "MoveSensitivity"),
    field(&GameManager::EnemyDeadColor, "EnemyDeadColor"),
    field(&GameManager::ColorizeEnemyOnDead, "ColorizeEnemyOnDead"),
    field(&GameManager::EnemyLayerMask, "EnemyLayerMask"),
    field(&GameManager::DestroyableLayerMask, "DestroyableLayerMask"),
    field(&GameManager::FractureLayerMask, "FractureLayerMask"),
    field(&GameManager::EnemyKillLayer, "EnemyKillLayer"),
    field(&GameManager::BulletHitMask, "BulletHitMask"),
    field(&GameManager::SlowMoTimeScale, "SlowMoTimeScale"),
    field(&GameManager::BulletForce, "BulletForce"),
    field(&GameManager::WaitBeforeRunToCheckpoint, "WaitBeforeRunToCheckpoint"),
    field(&GameManager::FreezeFeatureUITemplate, "FreezeFeatureUITemplate"),
    field(&GameManager::BulletMark, "BulletMark"),
    field(&GameManager::BulletDistanceToStartDodging, "BulletDistanceToStartDodging"),
    field(&GameManager::dailyLoginManager, "dailyLoginManager"))

// --- Creation and lifetime ------------------------------------------------------------------

void GameManager::Awake() {
    ADManager::Instance()->Init();
    UserPrefs::AddTo_PlayerSkin_Inventory(PlayerType::fbi_mavi);
    UserPrefs::AddTo_Inventory_Weapon(PlayerGunType::DesertEagle);

    NewStoreType = UserPrefs::GetRemoteInt(Remote::new_store, 1);
    NewStore = NewStoreType != 0;
    isDailyLoginOn = UserPrefs::GetGetDailyLoginIsOn();

    CurrentGameState.SetValue(GameState::GameWaitingForInput);
    PlayerDodgeType = PlayerDodge::DodgeFirst;
    // With this forced off, Start replaces MoveSensitivity with the profile's value unless
    // something switches the override on in between.
    OverrideSensitivity = false;

    SetRemotes();

    IsMatrixModeOn = UserPrefs::GetMatrixModeIsOn();
    // Both flags are read before the profile is marked, so this run keeps the earlier answer in
    // IsFirstOpen and IsPlayedOnce.
    IsFirstOpen = UserPrefs::GetFirstOpen();
    if (IsFirstOpen) UserPrefs::SetFirstOpen();
    IsPlayedOnce = UserPrefs::GetIsPlayedOnce();
    if (!IsPlayedOnce) UserPrefs::SetIsPlayedOnce(true);
    Globals::IsGodModeOn = UserPrefs::CheckGodModeActiveAndDecreaseOneLevel();
}

void GameManager::SetRemotes() {
    // The values start-up copied from the remote configuration into the profile.
    IsFreezeFeatureOn = UserPrefs::GetRemoteBool(Remote::freeze_feature, true);
    FreezeSecondInterval = static_cast<float>(UserPrefs::GetRemoteInt(Remote::freeze_second, 10));
    HeadShotCount = UserPrefs::GetRemoteInt(Remote::headshot_bullet, 0);
    IsReloadFeatureOn = UserPrefs::GetRemoteInt(Remote::reload_feature, 0);
    ReloadPercentage = UserPrefs::GetRemoteInt(Remote::reload_after_ammo, 50);
    MinReloadBulletCount = UserPrefs::GetRemoteInt(Remote::reload_screen_appearance, 5);
    IsCheckpointModeOn = UserPrefs::GetRemoteBool(Remote::checkpoint_mod, true);
}

void GameManager::OnEnable() {
    // The state subscription is keyed by this, while the touch input hands back a number;
    // OnDisable needs both to undo them. The two lambdas capture this, so they must be removed
    // before the manager goes away.
    CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this);
    fingerDownSubscription_ = Engine::Touch::Get().SubscribeDown([this](const Engine::Finger& f) { FingerDown(f); });
}

void GameManager::OnDisable() {
    CurrentGameState.OnValueChange.Unsubscribe(this);
    Engine::Touch::Get().Unsubscribe(fingerDownSubscription_);
    fingerDownSubscription_ = 0;
}

void GameManager::Start() {
    // The time scale belongs to the engine and not to this object, so a run sets its own starting
    // pace.
    Engine::Time::SetTimeScale(1.0);
    Engine::Time::SetFixedDeltaTime(kFixedStepAtScaleOne);

    const std::vector<Checkpoint*> checkpoints = LevelCheckpoints();
    currentPart = 0.0f;
    if (checkpoints.empty()) {
        // A level template always carries checkpoints; without one the run cannot move on.
        Log::Warning(this, "The level has no checkpoints: the run cannot progress");
        CurrentCheckpoint.Reset();
        checkPart = 0.0f;
    } else {
        CurrentCheckpoint.Reset(checkpoints.front());
        checkPart = 1.0f / static_cast<float>(checkpoints.size());
    }

    if (ILevelProgressDisplay* progress = Screens::Progress()) progress->UpdateSlider(currentPart);
    if (CamManager* cams = CamManager::Instance()) {
        cams->AssignShootCam();
        cams->UpdateTargetCamera();
    }

    if (!OverrideSensitivity) MoveSensitivity = UserPrefs::GetMoveSensitivity();

    // The previous level's templates are no longer referenced by anything.
    Engine::Resources::UnloadUnused();

    GunRewardedWatched = false;
    // With the new store the banner call is made with false here, and GameStateChanged makes it
    // with true once the game runs.
    if (NewStore) ADManager::Instance()->BannerAds(false);

    if (Engine::GameObject* login = dailyLoginManager.Get()) login->SetActive(isDailyLoginOn);
}

void GameManager::Update() {
    // The first update opens the gate that SetGameRunning checks. A tap before it is dropped, not
    // remembered.
    if (firstFrameTriggered) return;
    firstFrameTriggered = true;
    // QuestEventManager: if IsQuestEventOn, update its progress and, unless
    // MatrixModeManager::LetsGoOpened, show the quest welcome pop-up.
}

// The warp sounds mark a change of pace that lasts: the end of a dodge turns slow
// motion on and straight off again within one step (as does a checkpoint with no
// bullet in the air), and that is no change the player should hear.
void GameManager::LateUpdate() {
    // The exact comparison works because normal speed is set with the literal 1.0, in Start and in
    // ToggleSlowMotion, not with a computed value.
    const bool slow = Engine::Time::timeScale() != 1.0;
    if (slow == heardSlow_) return;
    heardSlow_ = slow;
    AudioController::Play(slow ? &AudioController::TimeWarpStart : &AudioController::TimeWarpEnd);
}

// --- Input -------------------------------------------------------------------------------------

void GameManager::FingerDown(const Engine::Finger& finger) {
    if (finger.IsOverInterface()) return;
    if (DebugPanel::Get().IsOpen()) return;   // the panel takes the taps while it is open

    // A tap has two possible uses, told apart by the state: while running it releases a player
    // waiting at a checkpoint, and while the game waits for input TappedToStart begins the run.
    if (GetGameState() == GameState::GameRunning && waitingToGetToNextCheckpoint) {
        waitingToGetToNextCheckpoint = false;
        const std::optional<PlayerState> player = FlowPlayer::State();
        // A player already running is not set running again, and with no player there is nothing
        // to compare; the wait is over in both cases.
        if (player && *player != PlayerState::Running) FlowPlayer::SetPlayerRunning();
        if (IGameScreens* ui = Screens::Game()) ui->Toggle_TapToRun(false);
    }

    TappedToStart();

    // This asks PlayerController directly because IFlowPlayer exposes neither the gun type nor the
    // first-use flag.
    const PlayerController* player = PlayerController::Instance();
    if (player && player->CurrentGunType == PlayerGunType::DeathMachineGun &&
        player->CurrPlayerState.Value() == PlayerState::Shooting && !player->isDeathMachineGunUsedFirstTime) {
        Log::Info(this, "DeathMachineGun rechargeSesi aktif edildi!");
        AudioController::Play(&AudioController::DeathMachineGunRecharge);
    }
}

void GameManager::TappedToStart() {
    // If SetGameRunning refuses because no frame has passed, the state stays as it is and a later
    // tap can try again.
    if (GetGameState() == GameState::GameWaitingForInput) SetGameRunning(true);
}

// --- State changes ----------------------------------------------------------------------------

int GameManager::CurrentLevelNo() const { return LevelManager::LevelNoOfThisRun(); }

Level* GameManager::CurrentLevel() const {
    const LevelManager* lm = LevelManager::Instance();
    return lm ? lm->CurrentLevel.Get() : nullptr;
}

std::vector<Checkpoint*> GameManager::LevelCheckpoints() {
    const LevelManager* lm = LevelManager::Instance();
    const Level* level = lm ? lm->CurrentLevel.Get() : nullptr;
    // An empty list stands for a missing manager as well as a missing level, so callers have one
    // case to check.
    return level ? level->CheckpointList() : std::vector<Checkpoint*>{};
}

// The present state is deliberately not checked, since a revival comes here from GameFailed.
// Callers that may only begin a fresh run go through TappedToStart.
void GameManager::SetGameRunning(bool playerStartsRunning) {
    if (!firstFrameTriggered) return;

    // Clearing the profile flag after the event keeps a revival or another start from reporting
    // the level again until the flag is set anew.
    if (UserPrefs::GetNextLevelButtonClicked()) {
        Quillon::LevelStarted(CurrentLevelNo());
        UserPrefs::SetNextLevelButtonClicked(false);
        Log::InfoBold(this, "LevelStart Event Sent! - Quillon");
    }

    // The state changes before the player is told to run, so the player starts moving in a game
    // that already reads GameRunning.
    CurrentGameState.SetValue(GameState::GameRunning);

    if (playerStartsRunning) {
        // Without a player or gun there is no count, and the event is left out.
        if (auto ammo = FlowPlayer::GunTotalAmmoCount())
            Quillon::Event("initial_ammo", CurrentLevelNo(), Params::New().Set("count", *ammo));
        FlowPlayer::SetPlayerRunning();
    }
}

void GameManager::SetGameEnd(bool isSuccess, bool isHostageKilled) {
    // A run ends once. Without this a death reported after the last checkpoint
    // would turn a success into a failure (and a late success a failure into one).
    if (GetGameState() != GameState::GameRunning) {
        Log::Info(this, std::string("Game end (") + (isSuccess ? "success" : "failure") +
                            ") ignored: the game is " + StateName(GetGameState()));
        return;
    }

    // Normal speed returns before the state changes. GameStateChanged switches slow motion off
    // again, so listeners of Event_SlowMoToggled can hear false more than once for one ending.
    ToggleSlowMotion(false);
    // Written before the state, so subscribers to the state change already find the right reason
    // for a failure.
    IsHostageKilled = isHostageKilled;
    CurrentGameState.SetValue(isSuccess ? GameState::GameSuccess : GameState::GameFailed);

    // A Matrix mode win just brings the player to rest: the level number does not advance and no
    // remaining ammo is reported.
    if (IsMatrixModeOn && isSuccess) FlowPlayer::SetPlayerIdle();

    if (isSuccess && !IsMatrixModeOn) {
        const int levelNo = CurrentLevelNo();   // the level just won, before the record moves on
        // This has to follow the state change, because GameStateChanged sends the ad event with
        // the number of the level just won.
        BaseLevelManager::IncreaseLevelNo(false);
        FlowPlayer::SetPlayerDance();
        if (auto ammo = FlowPlayer::GunLastAmmoCount())
            Quillon::Event("remaining_ammo", levelNo, Params::New().Set("count", *ammo));
    }
}

// Unlike SetGameEnd this accepts any state; GameStateChanged logs the change and does nothing more
// for it.
void GameManager::SetGameRestarting() { CurrentGameState.SetValue(GameState::GameRestarting); }

void GameManager::SetDefaultPlayerValues() {
    PlayerDodgeType = PlayerDodge::DodgeFirst;
    PlayerStartType = PlayerStart::None;
    EnemyStartType = EnemyAwareness::Aware;
}

void GameManager::SetNextCheckpoint() {
    const std::vector<Checkpoint*> checkpoints = LevelCheckpoints();
    Checkpoint* current = CurrentCheckpoint.Get();
    const auto it = current ? std::find(checkpoints.begin(), checkpoints.end(), current) : checkpoints.end();
    // With no current checkpoint, or one that is not in this level's list, there is no next one
    // and nothing changes.
    if (it == checkpoints.end()) return;

    if (std::next(it) != checkpoints.end()) {
        waitingToGetToNextCheckpoint = WaitForTapOnCheckpoints;
        // With four checkpoints a share is 0.25, so the bar shows 0.25, 0.5 and 0.75 after the
        // first three.
        currentPart += checkPart;
        // The current checkpoint moves on before the cameras are updated, so they are not
        // refreshed while it still names the one just reached.
        CurrentCheckpoint.Reset(*std::next(it));
        if (ILevelProgressDisplay* progress = Screens::Progress()) progress->UpdateSlider(currentPart);
        if (CamManager* cams = CamManager::Instance()) cams->UpdateTargetCamera();
        SetDefaultPlayerValues();
    } else {
        SetGameEnd(true, false);
        // The last share is not added to currentPart, so the full bar is set outright; this also
        // avoids a sum of rounded shares falling just short of 1.
        if (ILevelProgressDisplay* progress = Screens::Progress()) progress->UpdateSlider(1.0f);
    }
}

void GameManager::GameStateChanged() {
    const GameState state = GetGameState();
    Log::InfoBold(this, "Game State Changed : " + StateName(state));
    switch (state) {
    case GameState::GameSuccess:
        AudioController::Play(&AudioController::ConfettiPatlamaSesi);
        AudioController::Haptic(HapticType::Success);
        ToggleSlowMotion(false);
        UserPrefs::SetDeathMachineGun(false);
        if (ADManager::Exists()) ADManager::Instance()->AdjustSendEvent(CurrentLevelNo());
        break;
    case GameState::GameFailed:
        UserPrefs::SetDeathMachineGun(false);
        AudioController::Haptic(HapticType::Failure);
        ToggleSlowMotion(false);
        break;
    case GameState::GameRunning:
        // A revival also arrives here, so the banner call is repeated when a failed run resumes.
        ADManager::Instance()->BannerAds(true);
        break;
    // Naming the quiet states instead of using a default lets a compiler warn when a new GameState
    // has no case.
    case GameState::GameWaitingForInput:
    case GameState::GameRestarting:
        break;
    }
}

// --- Time -----------------------------------------------------------------------------------------

void GameManager::ToggleSlowMotion(bool isOn, float timeScale) {
    if (isOn) {
        Event_SlowMoToggled.Raise(true);
        // Zero means no scale was given, so this method cannot be used to freeze time completely.
        const double scale = timeScale == 0.0f ? SlowMoTimeScale : timeScale;
        Engine::Time::SetTimeScale(scale);
        // At scale 0.05 the step becomes 0.001 s of game time, which keeps 50 physics steps per
        // real second. Left at 0.02 s, physics would step once every 0.4 real seconds and slow
        // motion would stutter.
        Engine::Time::SetFixedDeltaTime(scale * kFixedStepAtScaleOne);
    } else {
        Engine::Time::SetTimeScale(1.0);
        Engine::Time::SetFixedDeltaTime(kFixedStepAtScaleOne);
        Event_SlowMoToggled.Raise(false);
    }
}

void GameManager::SetShootingSceneAgain() {
    // If a second countdown ends 0.2 s after the first, it stops here, so the scene, the event and
    // the reload happen once.
    if (shootingSceneRecreated) return;
    shootingSceneRecreated = true;

    Quillon::Event("freeze_ended", CurrentLevelNo());
    if (IGameScreens* ui = Screens::Game()) ui->Toggle_DragToShoot(false);
    // Without a checkpoint or trigger no scene is made, but the gun is still reloaded and the
    // guard still released.
    if (Checkpoint* checkpoint = CurrentCheckpoint.Get())
        if (TriggerShooter* trigger = checkpoint->ShooterTrigger.Get()) trigger->CreateShootingScene();
    FlowPlayer::ReloadGun();
    // The guard must open again, or a later freeze in the same run would get no new shooting
    // scene.
    CallMethod([this] { shootingSceneRecreated = false; }, 0.5f);
}
