#pragma once
// The tornado power-up. While the player dodges on a level that offers it, a button
// shows; a tap nearly stops time and plays a rewarded video. Watched to the end, the
// player spins into a thin tornado: the game runs at 0.4 speed, enemy bullets that
// reach the player fly back and kill their shooters, and the power-up ends when the
// player starts shooting or running again. A skipped or failed video returns to the
// dodge at the speed it had.
//
// Which levels offer it: from the remote tazmania_start_level S every
// tazmania_interval-th level (L - S a whole multiple of the interval); an interval
// of 0 means level S only. Never with tazmania_feature 0 or during the Matrix event.
//
// While it is enabled it stands behind the bullets' Tornado (Tornado.h).
#include <any>
#include <string>

#include <glm/glm.hpp>

#include "core/behaviour/Singleton.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"
#include "game/gameplay/enemies/Tornado.h"

namespace Engine {
class GameObject;
}

class TornadoManager : public Tolvar::Core::Singleton<TornadoManager>, public ITornado {
public:
    Engine::Ref<Engine::GameObject> View_Tornado;
    Engine::Ref<Engine::GameObject> Effect_Tornado;
    Engine::Ref<Engine::GameObject> Effect_Tornado_End;
    /// The time scale of the dodge when the offer was taken, for a video not watched.
    float game_timeScale = 1.0f;
    /// The armature's scale when the tornado started.
    glm::vec3 tempScale{1.0f};

    /// While on, enemy bullets that reach the player turn back (read by the bullets).
    bool IsTornadoOn() const override { return tornadoOn_; }

    /// The rule above for a level number and the remote settings (read live).
    static bool IsTornadoFeatureOn(int levelNo, bool matrixEvent);
    /// The rule for the level being played now.
    static bool IsTornadoFeatureOn();
    /// A tap is waiting for its video's answer.
    bool IsOfferPending() const { return offerPending_; }

    /// The offer button: nothing when the level does not offer it, the tornado is on
    /// or a video is already playing for it.
    void Button_Tornado_Clicked();
    void ActivateTornado();
    void FinishTornado();
    void RewardedFailedOrSkipped();
    void Toggle_View(bool isShow);
    void PlayerStateChanged();

    /// The time scale while the tornado blows, and while its video plays.
    static constexpr float kTornadoTimeScale = 0.4f;
    static constexpr float kAdTimeScale = 0.0001f;
    /// How long the armature takes to thin out.
    static constexpr float kThinningSeconds = 0.5f;
    /// How long the end effect shows.
    static constexpr float kEndEffectSeconds = 1.0f;
    static glm::vec3 ThinScale() { return {0.2f, 1.0f, 0.2f}; }
    /// How fast the funnel turns round the player.
    static constexpr float kFunnelDegreesPerSecond = 900.0f;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    void Subscribe();
    /// Fills empty effect fields with the player's own effect objects.
    void FindEffects();
    static void SetActive(const Engine::Ref<Engine::GameObject>& object, bool active);

    bool tornadoOn_ = false;
    bool subscribed_ = false;
    bool offerPending_ = false;
    Engine::TweenHandle thinning_;
};
