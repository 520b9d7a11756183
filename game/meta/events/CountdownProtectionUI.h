#pragma once
// The fail screen's second chance: ten real seconds to revive through a rewarded
// video, counted in unscaled time so that the slow motion of a death does not
// stretch the offer. When the seconds run out, or the video is skipped or fails,
// only the try-again button is left.
//
// A watched video hands the player back to the HUD through the screens' seam
// (the screen manager implements it) and revives the player where it fell.
#include <any>
#include <string>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/time/Routine.h"
#include "engine/ui/Graphic.h"

/// The screens' part of a second chance taken: the fail screen goes, the HUD comes back.
class ISecondChanceScreens {
public:
    virtual ~ISecondChanceScreens() = default;
    virtual void GotProtection() = 0;
};

class CountdownProtectionUI : public GameBehaviour {
public:
    static constexpr int kSeconds = 10;

    Engine::Ref<Engine::GameObject> Button_GetProtection, Button_TryAgain, Button_NoThanks, Timer;
    Engine::Ref<Engine::Image> FillImage;
    Engine::Ref<Engine::Label> Text_Countdown;

    /// The offer has run out: only the try-again button is left.
    void ToggleButtons();
    /// The revive button: a rewarded video, and the player back in the level when it is watched.
    void GetProtection();

    void OnEnable() override;
    void OnDisable() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    void ShowRemaining(int seconds);

    Engine::RoutineHandle countdown_;
    bool videoAsked_ = false;
};
