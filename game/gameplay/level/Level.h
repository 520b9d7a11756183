#pragma once
// The component at the root of every level template. It puts the level's
// checkpoints in play order (by the names of their parent objects when the
// template does not list them), marks the last one final, decides which
// checkpoint shows hostages, hands the first checkpoint's settings to the game
// flow, and stands the player on the template's "Player_Dull" placeholder.
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Object.h"
#include "game/GameStates.h"

class Checkpoint;

class Level : public GameBehaviour {
public:
    /// Height offset of the camera target group.
    float camTargetGroupYHeight = 0.2f;
    /// Use overridedColorNo from the override colour sets.
    bool overrideColor = false;
    int overridedColorNo = 0;
    PlayerDodge PlayerDodgeAtFirstCP = PlayerDodge::DodgeFirst;
    PlayerStart PlayerStartTypeAtFirstCP = PlayerStart::None;
    EnemyAwareness EnemyAwarenessAtFirstCP = EnemyAwareness::Aware;
    /// Length of the show animation before dodging, in seconds.
    float AnimationLengthBeforeDodge = 4.0f;
    bool overrideApplyRootMotion = false;
    float PlayerAnimationSpeedWhileDodging = 0.1f;
    float OverridenAnimatorSpeedWhenShot = 0.1f;
    bool OverrideAnimatorSpeedWhenShot = false;
    /// In play order: from the template, or collected at creation.
    std::vector<Engine::Ref<Checkpoint>> Checkpoints;

    /// The level number of this run (the level manager's CurrentLevelNo).
    int levelNo() const;

    /// A template's own list is kept as it is; otherwise every active checkpoint in
    /// the scene, ordered by its parent's name, the last one final, then the hostages.
    void Init();
    /// Hostages only at the first checkpoint of the levels the remote settings pick.
    void SetHostageStatus();
    /// Hides the "Player_Dull" placeholder and stands the player's parent 1 unit
    /// below it, turned as it is. Without a placeholder nothing moves.
    void SetPlayerPosition();

    /// The checkpoints as plain pointers, destroyed ones left out.
    std::vector<Checkpoint*> CheckpointList() const;

    /// Whether level `levelNo` shows hostages under these remote values: only with
    /// the mode on, at the start level, and every `interval` levels after it (an
    /// interval of 0 or less: only the start level).
    static bool IsHostageLevel(int levelNo, int mode, int start, int interval);

    void Awake() override;
    void Start() override;
};
