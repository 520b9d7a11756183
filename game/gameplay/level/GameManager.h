#pragma once
// The game flow of one run of one level. Every level is played in a fresh load of
// the game scene, so the manager lives exactly as long as the run.
//
// It owns the game state (CurrentGameState, published to a dozen subscribers),
// the current checkpoint and the progress share per checkpoint, turns the first
// tap into the start of the run, switches slow motion (the engine's time scale,
// with the physics step following it at 0.02 s x scale), and holds the level-wide
// tuning values the other parts read.
//
//   WaitingForInput --first tap after the first frame, not over the interface--> Running
//   Running --last checkpoint reached--> Success       Running --death / hostage shot--> Failed
//   Failed --revival--> Running                         any --restart, next level--> Restarting
//
// No one else writes the state: they call SetGameRunning, SetGameEnd,
// SetGameRestarting, whose guards decide.
#include <string>
#include <vector>

#include "core/behaviour/Singleton.h"
#include "core/state/ObservedValue.h"
#include "core/util/MulticastEvent.h"
#include "engine/core/Color.h"
#include "engine/core/Layers.h"
#include "engine/input/Touch.h"
#include "engine/scene/TemplateRef.h"
#include "game/GameStates.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/services/AdFlowState.h"

class Level;

class GameManager : public Tolvar::Core::Singleton<GameManager>, public IAdFlowState {
public:
    /// Raised with true when slow motion starts (before the time scale changes) and
    /// with false when it ends (after the time scale is back to 1).
    Tolvar::Core::MulticastEvent<bool> Event_SlowMoToggled;

    // --- Start settings of the current checkpoint (the level sets those of the first) ---
    PlayerStart PlayerStartType = PlayerStart::None;
    EnemyAwareness EnemyStartType = EnemyAwareness::UnAware;
    PlayerDodge PlayerDodgeType = PlayerDodge::DodgeFirst;
    int BreakDanceNo = 0;
    /// Length of the player's show animation before dodging, in seconds.
    float AnimationLength_BeforeDodge = 4.0f;

    // --- Level-wide tuning, mostly set in the scene ---------------------------------
    bool EnemiesCover = false;
    /// Dodge mode ends as soon as every incoming bullet is harmless.
    bool EndDodgeWhenAllGreen = true;
    bool EnemyCheckForViewportLimits = false;
    /// After a checkpoint, the player waits for a tap before running on.
    bool WaitForTapOnCheckpoints = false;
    float FractureObjectBulletForce = 100.0f;
    Engine::LayerMask PlayerRagdollLayer;
    /// When false (forced at creation), MoveSensitivity comes from the profile.
    bool OverrideSensitivity = false;
    float MoveSensitivity = 1.0f;
    Engine::Color EnemyDeadColor;
    bool ColorizeEnemyOnDead = false;
    Engine::LayerMask EnemyLayerMask;
    Engine::LayerMask DestroyableLayerMask;
    Engine::LayerMask FractureLayerMask;
    /// What kills an enemy whose body it touches (the pieces of a broken prop).
    Engine::LayerMask EnemyKillLayer;
    Engine::LayerMask BulletHitMask;
    /// Time scale of slow motion switched on without a scale of its own.
    float SlowMoTimeScale = 0.05f;
    /// Speed of enemy bullets, units per second.
    float BulletForce = 15.0f;
    /// Pause after the last enemy of a checkpoint dies before the player runs on.
    float WaitBeforeRunToCheckpoint = 1.0f;
    /// The freeze countdown shown over enemies (a template with an EnemyFreezeFeatureUI).
    Engine::TemplateRef FreezeFeatureUITemplate;

    // --- Remote switches, read from the profile at creation -------------------------------
    bool IsFreezeFeatureOn = true;
    float FreezeSecondInterval = 10.0f;
    int HeadShotCount = 1;
    int IsReloadFeatureOn = 0;
    int MinReloadBulletCount = 5;
    int ReloadPercentage = 50;
    bool IsCheckpointModeOn = true;
    /// This run is a Matrix mode event level.
    bool IsMatrixModeOn = false;

    /// The bullet hole the player's shots leave.
    Engine::TemplateRef BulletMark;

    // --- The run ----------------------------------------------------------------------------
    Tolvar::Core::ObservedValue<GameState> CurrentGameState{GameState::GameWaitingForInput};
    /// The checkpoint the player is at or running to.
    Engine::Ref<Checkpoint> CurrentCheckpoint;
    /// Distance of the nearest bullet at which dodge mode starts, world units.
    float BulletDistanceToStartDodging = 3.0f;
    /// A tap is awaited before running to the next checkpoint.
    bool waitingToGetToNextCheckpoint = false;
    /// Progress share of one checkpoint, and the progress so far (0 to 1).
    float checkPart = 0.0f;
    float currentPart = 0.0f;
    /// Set in the first frame; the run cannot start before.
    bool firstFrameTriggered = false;
    bool GunRewardedWatched = false;
    /// The run failed because a hostage was shot.
    bool IsHostageKilled = false;
    bool IsFirstOpen = false;
    bool IsPlayedOnce = false;
    /// The newer store layout (NewStoreType is not 0).
    bool NewStore = false;
    int NewStoreType = 1;
    bool isDailyLoginOn = false;
    /// Shown only when the daily login is on.
    Engine::Ref<Engine::GameObject> dailyLoginManager;
    /// Guard of SetShootingSceneAgain.
    bool shootingSceneRecreated = false;

    // The level being played is LevelManager::Instance()->CurrentLevel.

    GameState GetGameState() const { return CurrentGameState.Value(); }
    // What the ad manager asks of the run.
    bool MatrixModeRunning() const override { return IsMatrixModeOn; }
    bool WeaponOfferWatched() const override { return GunRewardedWatched; }
    /// The level of the level manager; null without one.
    Level* CurrentLevel() const;
    /// The level's checkpoints in play order; none without a level.
    static std::vector<Checkpoint*> LevelCheckpoints();

    /// Starts (or, after a revival, resumes) the run; nothing before the first frame.
    void SetGameRunning(bool playerStartsRunning = true);
    /// Ends the run. Only a running game ends: a late call after the run already
    /// succeeded or failed (a death reported after the last checkpoint, say)
    /// changes nothing.
    void SetGameEnd(bool isSuccess = true, bool isHostageKilled = false);
    /// Just before the level manager reloads the scene.
    void SetGameRestarting();
    /// The player reached the current checkpoint (or beat the boss at the last one).
    void SetNextCheckpoint();
    /// On: the given scale, or SlowMoTimeScale for 0. Off: scale 1. The physics step
    /// is always 0.02 s x scale. Any "off" ends every slow motion.
    void ToggleSlowMotion(bool isOn = true, float timeScale = 0.0f);
    /// An enemy's freeze countdown ended: one new shooting scene, however many
    /// countdowns end within half a second.
    void SetShootingSceneAgain();
    /// Starts the run when the game waits for input (also the quest pop-up's buttons).
    void TappedToStart();
    /// DodgeFirst, no start animation, enemies aware: the settings of every
    /// checkpoint after the first.
    void SetDefaultPlayerValues();
    /// The touch input's finger-down handler.
    void FingerDown(const Engine::Finger& finger);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;

private:
    void SetRemotes();
    void GameStateChanged();
    /// The level number of this run.
    int CurrentLevelNo() const;


    int fingerDownSubscription_ = 0;
    /// The pace the warp sounds last announced (slow or not).
    bool heardSlow_ = false;
};
