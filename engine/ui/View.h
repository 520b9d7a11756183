#pragma once
// A screen or panel that shows and hides, animated or at once, now or after a
// delay. Hiding ends with the object deactivated (so the behaviours on it get
// OnDisable, and OnEnable again when it is shown) and raises "hide finished"
// once. A view starts visible when its object is active and hidden when not.
//
// Animations and delays run in real time by default, so a view still opens at
// its normal speed while the game is in slow motion.
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

enum class ViewState { Hidden, Showing, Visible, Hiding };
const char* ViewStateName(ViewState s);
bool ViewStateFromName(std::string_view name, ViewState& out);

/// How a view comes in or goes out: from (or to) transparent, a smaller scale
/// and an offset, over `duration` seconds.
struct ViewTransition {
    bool fade = true;
    float scaleFrom = 0.9f;          // 1 keeps the scale
    glm::vec2 moveFrom{0.0f};        // canvas units from the resting place
    double duration = 0.25;
    Ease ease = Ease::OutQuad;       // in time: a hide with InQuad starts slowly
};

class View : public Behaviour {
public:
    View();
    const char* TypeName() const override { return "View"; }

    ViewTransition showTransition;
    ViewTransition hideTransition;
    bool unscaledTime = true;
    /// Off: a hidden view stays active, transparent and letting fingers through.
    bool deactivateWhenHidden = true;

    UIEvent<> onShowStarted, onShowFinished, onHideStarted, onHideFinished;
    /// 0 hidden .. 1 shown, on every step of an animation and at its ends.
    UIEvent<float> onVisibilityChanged;

    /// Shows (animated unless `instant`), after `delay` seconds if given. A
    /// show or hide asked for later replaces a pending one.
    void Show(bool instant = false, double delay = 0);
    void Hide(bool instant = false, double delay = 0);
    void Toggle(bool show, bool instant = false, double delay = 0);
    /// Hidden at once with no events (setting up a view that should start hidden).
    void HideQuietly();
    /// Drops a show or hide waiting for its delay.
    void CancelPending();

    ViewState state() const;
    /// Showing or visible.
    bool IsVisible() const;
    bool HasPending() const { return pending_.IsActive(); }
    float visibility() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// After "hide finished" (popups destroy themselves here).
    virtual void OnHidden() {}

private:
    void Report(float v);
    void Apply(float v, bool showing);
    void CaptureRest();
    void RestoreRest();
    void FinishShow();
    void FinishHide();
    void SetActiveSelf(bool active);

    bool known_ = false;
    ViewState state_ = ViewState::Hidden;
    float visibility_ = 0.0f;
    float reported_ = -1.0f;
    TweenHandle anim_, pending_;
    glm::vec2 restPosition_{0.0f};
    glm::vec3 restScale_{1.0f};
    bool restCaptured_ = false;
    bool selfChange_ = false;
};

} // namespace Engine
