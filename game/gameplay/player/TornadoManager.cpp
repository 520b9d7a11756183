#include "game/gameplay/player/TornadoManager.h"

#include <cstdint>

#include "core/util/Log.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(TornadoManager, "TornadoManager",
    field(&TornadoManager::View_Tornado, "View_Tornado"),
    field(&TornadoManager::Effect_Tornado, "Effect_Tornado"),
    field(&TornadoManager::Effect_Tornado_End, "Effect_Tornado_End"),
    field(&TornadoManager::game_timeScale, "game_timeScale"))

bool TornadoManager::IsTornadoFeatureOn(int levelNo, bool matrixEvent) {
    if (UserPrefs::GetRemoteQuillon<int>(Remote::tazmania_feature, 1) <= 0 || matrixEvent) return false;
    const int start = UserPrefs::GetRemoteQuillon<int>(Remote::tazmania_start_level, 1);
    const int interval = UserPrefs::GetRemoteQuillon<int>(Remote::tazmania_interval, 1);
    if (levelNo < start) return false;
    // No interval: the start level alone (a modulo by it would be undefined).
    if (interval == 0) return levelNo == start;
    // In 64 bits: a remote start level far below zero must not overflow the distance.
    return (static_cast<int64_t>(levelNo) - start) % interval == 0;
}

bool TornadoManager::IsTornadoFeatureOn() {
    const GameManager* gm = GameManager::Instance();
    return IsTornadoFeatureOn(LevelManager::LevelNoOfThisRun(), gm && gm->IsMatrixModeOn);
}

void TornadoManager::OnEnable() {
    Tornado::Install(this);
    Subscribe();
}

void TornadoManager::OnDisable() {
    Tornado::Remove(this);
    if (subscribed_)
        if (PlayerController* player = PlayerController::Instance()) player->UnsubscribeState(this);
    subscribed_ = false;
}

void TornadoManager::Update() {
    // The player may be made after this manager.
    if (!subscribed_) Subscribe();
    // The funnel turns while it blows (at the game's slowed pace, as everything round it).
    if (tornadoOn_)
        if (Engine::GameObject* funnel = Effect_Tornado.Get())
            funnel->transform()->Rotate(glm::vec3(0.0f, kFunnelDegreesPerSecond * static_cast<float>(Engine::Time::deltaTime()), 0.0f));
}

void TornadoManager::FindEffects() {
    // The effects wrap the player, so they live in the player's template; this manager
    // sits with its button among the screens and finds them there by name.
    const PlayerController* player = PlayerController::Instance();
    if (!player) return;
    CheckAndAssignSceneObject(Effect_Tornado, player->transform(), "Effect_Tornado");
    CheckAndAssignSceneObject(Effect_Tornado_End, player->transform(), "Effect_Tornado_End");
}

void TornadoManager::Subscribe() {
    if (subscribed_) return;
    PlayerController* player = PlayerController::Instance();
    if (!player) return;
    player->SubscribeState([self = Engine::Ref<TornadoManager>(this)] {
        if (self) self->PlayerStateChanged();
    }, this);
    subscribed_ = true;
}

bool TornadoManager::OnMessage(const std::string& name, const std::any&) {
    if (name != "Button_Tornado_Clicked") return false;
    Button_Tornado_Clicked();
    return true;
}

void TornadoManager::SetActive(const Engine::Ref<Engine::GameObject>& object, bool active) {
    if (Engine::GameObject* o = object.Get()) o->SetActive(active);
}

void TornadoManager::Toggle_View(bool isShow) { SetActive(View_Tornado, isShow); }

void TornadoManager::PlayerStateChanged() {
    const PlayerController* player = PlayerController::Instance();
    if (!player) return;
    const PlayerState state = player->CurrentState();
    Toggle_View(state == PlayerState::Dodging && !tornadoOn_ && IsTornadoFeatureOn());
    if (tornadoOn_ && (state == PlayerState::Shooting || state == PlayerState::Running)) FinishTornado();
}

void TornadoManager::Button_Tornado_Clicked() {
    if (!IsTornadoFeatureOn() || tornadoOn_ || offerPending_) return;
    GameManager* gm = GameManager::Instance();
    ADManager* ads = ADManager::Instance();
    // Another video is on the screen: its answer is not this offer's.
    if (!gm || !ads || ads->IsRewardedInProgress()) return;
    game_timeScale = static_cast<float>(Engine::Time::timeScale());
    gm->ToggleSlowMotion(true, kAdTimeScale);
    offerPending_ = true;
    Engine::Ref<TornadoManager> self(this);
    ads->ShowRewardAds(
        [self] {
            if (!self) return;
            self->offerPending_ = false;
            if (BodyController* body = BodyController::Instance()) body->ResumeDodgeTimer();
            // The dodge may have ended while the video played: then there is nothing to blow through.
            const GameManager* g = GameManager::Instance();
            const PlayerController* p = PlayerController::Instance();
            if (g && g->GetGameState() == GameState::GameRunning && p && p->CurrentState() == PlayerState::Dodging)
                self->ActivateTornado();
            else
                self->RewardedFailedOrSkipped();
        },
        [self] {
            if (self) self->RewardedFailedOrSkipped();
        },
        [self] {
            if (self) self->RewardedFailedOrSkipped();
        });
    // The video runs on the real clock the dodge timer counts: hold the timer while
    // it is on the screen, or a video longer than the dodge always outlasts it.
    if (ads->IsRewardedInProgress())
        if (BodyController* body = BodyController::Instance()) body->HoldDodgeTimer();
    // No video to show: the dodge goes on as it was, not nearly frozen.
    if (!ads->IsRewardedInProgress()) {
        Log::Info(this, "No rewarded video for the tornado");
        RewardedFailedOrSkipped();
    }
}

void TornadoManager::RewardedFailedOrSkipped() {
    offerPending_ = false;
    if (BodyController* body = BodyController::Instance()) body->ResumeDodgeTimer();
    GameManager* gm = GameManager::Instance();
    if (!gm) return;
    const PlayerController* player = PlayerController::Instance();
    if (gm->GetGameState() == GameState::GameRunning && player && player->CurrentState() == PlayerState::Dodging) {
        Log::Info(this, "No tornado: back to the dodge");
        gm->ToggleSlowMotion(true, game_timeScale);
    } else {
        Log::Info(this, "No tornado: the dodge is over");
        gm->ToggleSlowMotion(false);
    }
}

void TornadoManager::ActivateTornado() {
    PlayerController* player = PlayerController::Instance();
    GameManager* gm = GameManager::Instance();
    if (!player || !gm) return;
    Quillon::Event("tazmania_rewarded", LevelManager::LevelNoOfThisRun());
    Engine::Transform* armature = player->Tr_Armature.Get();
    if (armature) tempScale = armature->localScale();
    player->SetPlayerTornado();
    FindEffects();
    SetActive(Effect_Tornado, true);
    tornadoOn_ = true;
    Toggle_View(false);
    gm->ToggleSlowMotion(true, kTornadoTimeScale);
    if (armature) thinning_ = Engine::Tweens::Scale(armature, ThinScale(), kThinningSeconds);
    Log::InfoBold(this, "Tornado on");
}

void TornadoManager::FinishTornado() {
    // A tornado ended within its first half second would otherwise go on thinning.
    thinning_.Kill();
    PlayerController* player = PlayerController::Instance();
    if (player)
        if (Engine::Transform* armature = player->Tr_Armature.Get()) armature->SetLocalScale(glm::vec3(1.0f));
    FindEffects();
    SetActive(Effect_Tornado, false);
    SetActive(Effect_Tornado_End, true);
    CallMethodWithDelay([self = Engine::Ref<TornadoManager>(this)] {
        if (self) SetActive(self->Effect_Tornado_End, false);
    }, kEndEffectSeconds, this);
    tornadoOn_ = false;
    if (BodyController* body = BodyController::Instance()) body->EndDodgeMode();
    if (player) player->SwitchAnimatorUpdateMode(Engine::AnimatorUpdateMode::Normal, true, false);
    if (GameManager* gm = GameManager::Instance()) gm->ToggleSlowMotion(true, 1.0f);
    Log::InfoBold(this, "Tornado off");
}
