/*
 * Shows and hides an interface element through a four-state machine driven by one number, how far
 * shown it is, from 0 to 1. Show and Hide start a linear tween of that number; each step turns it
 * into alpha, scale and position and reports it to listeners, and the Finish methods settle the
 * end state. Listeners and activation can re-enter the view or destroy it, so the code checks its
 * state again after such calls. OnEnable and OnDisable keep the state in step when the object is
 * switched without Show or Hide.
 */
#include "engine/ui/View.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/platform/NameTables.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
constexpr const char* kStateNames[] = {"Hidden", "Showing", "Visible", "Hiding"};
}

const char* ViewStateName(ViewState s) { return NameIn(kStateNames, s); }
bool ViewStateFromName(std::string_view name, ViewState& out) { return ValueIn(kStateNames, name, out); }

// Only the hide transition is adjusted here; the show transition keeps ViewTransition's own
// defaults.
View::View() {
    hideTransition.ease = Ease::InQuad;
    hideTransition.duration = 0.2;
}

// Until a Show, a Hide or a direct deactivation has set `known_`, the state is derived from
// whether the object is active, so a view placed active in a scene counts as Visible without any
// call.
ViewState View::state() const {
    if (known_) return state_;
    return gameObject() && gameObject()->activeSelf() ? ViewState::Visible : ViewState::Hidden;
}

bool View::IsVisible() const {
    ViewState s = state();
    return s == ViewState::Visible || s == ViewState::Showing;
}

float View::visibility() const {
    if (known_) return visibility_;
    return state() == ViewState::Visible ? 1.0f : 0.0f;
}

void View::Toggle(bool show, bool instant, double delay) {
    if (show) Show(instant, delay);
    else Hide(instant, delay);
}

void View::CancelPending() { pending_.Kill(); }

// The flag makes OnEnable and OnDisable return early, so they don't mistake the view's own switch
// for a direct activation from outside.
void View::SetActiveSelf(bool active) {
    selfChange_ = true;
    gameObject()->SetActive(active);
    selfChange_ = false;
}

// Repeated values are dropped. When the last tween step has already reported 1, the Report(1.0f)
// in FinishShow sends nothing more.
void View::Report(float v) {
    if (v == reported_) return;
    reported_ = v;
    onVisibilityChanged.Invoke(v);
}

void View::CaptureRest() {
    if (auto* r = GetComponent<RectTransform>()) restPosition_ = r->anchoredPosition();
    restScale_ = transform()->localScale();
    restCaptured_ = true;
}

// Puts back only what one of the two transitions can change. A view that never moves keeps a
// position that other code gave it in the meantime.
void View::RestoreRest() {
    if (!restCaptured_) return;
    const ViewTransition& a = showTransition;
    const ViewTransition& b = hideTransition;
    if (a.fade || b.fade)
        if (auto* g = GetComponent<CanvasGroup>()) g->alpha = 1.0f;
    if (a.scaleFrom != 1.0f || b.scaleFrom != 1.0f) transform()->SetLocalScale(restScale_);
    if (a.moveFrom != glm::vec2(0.0f) || b.moveFrom != glm::vec2(0.0f))
        if (auto* r = GetComponent<RectTransform>()) r->SetAnchoredPosition(restPosition_);
}

// `v` is how far shown the view is (0..1, linear in time); the transition's
// ease shapes what that looks like.
void View::Apply(float v, bool showing) {
    const ViewTransition& tr = showing ? showTransition : hideTransition;
    // Hiding runs the ease over the part already hidden, so it starts from the full look. With
    // InQuad and v = 0.5 the result is 1 - 0.25 = 0.75, still mostly shown.
    float e = showing ? EvaluateEase(tr.ease, v) : 1.0f - EvaluateEase(tr.ease, 1.0f - v);
    if (tr.fade) {
        CanvasGroup* g = GetComponent<CanvasGroup>();
        if (!g) g = gameObject()->AddComponent<CanvasGroup>();
        // Some eases overshoot 0..1. Alpha is clamped, while scale and position below follow the
        // overshoot.
        if (g) g->alpha = std::clamp(e, 0.0f, 1.0f);
    }
    // With scaleFrom 0.8 and e = 0.5 the factor is 0.8 + 0.2 * 0.5 = 0.9 of the rest scale.
    if (tr.scaleFrom != 1.0f && restCaptured_) transform()->SetLocalScale(restScale_ * (tr.scaleFrom + (1.0f - tr.scaleFrom) * e));
    if (tr.moveFrom != glm::vec2(0.0f) && restCaptured_)
        if (auto* r = GetComponent<RectTransform>()) r->SetAnchoredPosition(restPosition_ + tr.moveFrom * (1.0f - e));
}

void View::Show(bool instant, double delay) {
    if (IsDestroyed()) return;
    // The newest call wins: a Show also cancels a delayed Hide that is still waiting, and the
    // reverse. A delayed call checks the state when it fires, not now.
    pending_.Kill();
    if (delay > 0) {
        pending_ = Tweens::DelayedCall(delay, [this, instant] { Show(instant, 0); }, unscaledTime).SetTarget(this);
        return;
    }
    ViewState s = state();
    if (s == ViewState::Visible || s == ViewState::Showing) return;
    // Skipped when a Hide is being interrupted, because the current scale and position are then
    // mid-animation.
    if (s == ViewState::Hidden) CaptureRest();
    anim_.Kill();
    float from = s == ViewState::Hidden ? 0.0f : visibility();
    known_ = true;
    state_ = ViewState::Showing;
    visibility_ = from;
    if (!instant && showTransition.duration > 0) Apply(from, true);   // no flash of the finished look
    if (!deactivateWhenHidden)
        if (auto* g = GetComponent<CanvasGroup>()) g->blocksRaycasts = true;
    SetActiveSelf(true);
    if (IsDestroyed() || state_ != ViewState::Showing) return;   // an OnEnable changed course
    onShowStarted.Invoke();
    if (IsDestroyed() || state_ != ViewState::Showing) return;
    if (instant || showTransition.duration <= 0) {
        FinishShow();
        return;
    }
    // The duration shrinks with the distance left: from 0.4 with a duration of 0.5 it takes 0.3
    // seconds. The tween stays linear because Apply already eases, and easing here too would apply
    // the curve twice.
    anim_ = Tweens::Float(from, 1.0f, showTransition.duration * (1.0f - from),
                          [this](float v) {
                              visibility_ = v;
                              Apply(v, true);
                              Report(v);
                          })
                .SetEase(Ease::Linear)
                .SetUnscaledTime(unscaledTime)
                .SetTarget(this)
                .OnComplete([this] { FinishShow(); });
}

void View::FinishShow() {
    anim_ = {};
    // State and value are set before Report, so listeners that ask for them already see the
    // finished view.
    state_ = ViewState::Visible;
    visibility_ = 1.0f;
    Apply(1.0f, true);
    Report(1.0f);
    if (IsDestroyed() || state_ != ViewState::Visible) return;
    onShowFinished.Invoke();
}

void View::Hide(bool instant, double delay) {
    if (IsDestroyed()) return;
    pending_.Kill();
    if (delay > 0) {
        pending_ = Tweens::DelayedCall(delay, [this, instant] { Hide(instant, 0); }, unscaledTime).SetTarget(this);
        return;
    }
    ViewState s = state();
    if (s == ViewState::Hidden || s == ViewState::Hiding) return;
    if (s == ViewState::Visible) CaptureRest();
    anim_.Kill();
    // Hiding during a Show continues from the value reached, so the look doesn't jump to fully
    // shown first.
    float from = s == ViewState::Visible ? 1.0f : visibility();
    known_ = true;
    state_ = ViewState::Hiding;
    visibility_ = from;
    onHideStarted.Invoke();
    if (IsDestroyed() || state_ != ViewState::Hiding) return;
    // Nobody sees an animation of a view whose parent is hidden.
    if (instant || hideTransition.duration <= 0 || !gameObject()->activeInHierarchy()) {
        FinishHide();
        return;
    }
    anim_ = Tweens::Float(from, 0.0f, hideTransition.duration * from,
                          [this](float v) {
                              visibility_ = v;
                              Apply(v, false);
                              Report(v);
                          })
                .SetEase(Ease::Linear)
                .SetUnscaledTime(unscaledTime)
                .SetTarget(this)
                .OnComplete([this] { FinishHide(); });
}

void View::FinishHide() {
    anim_ = {};
    state_ = ViewState::Hidden;
    visibility_ = 0.0f;
    if (deactivateWhenHidden) {
        // The rest look returns before deactivation, so the next Show captures the real placement
        // and not the end of the hide animation.
        RestoreRest();
        SetActiveSelf(false);
    } else {
        Apply(0.0f, false);
        // The object stays active here, so it must stop catching fingers; Show turns this on
        // again.
        if (auto* g = GetComponent<CanvasGroup>()) g->blocksRaycasts = false;
    }
    if (IsDestroyed()) return;
    Report(0.0f);
    if (IsDestroyed() || state_ != ViewState::Hidden) return;
    onHideFinished.Invoke();
    if (IsDestroyed() || state_ != ViewState::Hidden) return;
    OnHidden();
}

// Hides at once without invoking any event. `reported_` is set by hand so that the next Show
// reports its changes starting from 0.
void View::HideQuietly() {
    pending_.Kill();
    anim_.Kill();
    if (state() != ViewState::Hidden) {
        if (!restCaptured_) CaptureRest();
        RestoreRest();
    }
    known_ = true;
    state_ = ViewState::Hidden;
    visibility_ = 0.0f;
    reported_ = 0.0f;
    SetActiveSelf(false);
}

void View::OnEnable() {
    if (selfChange_) return;
    // Activated directly (not through Show): it is simply visible.
    if (known_ && state_ == ViewState::Hidden && gameObject()->activeSelf()) {
        state_ = ViewState::Visible;
        visibility_ = 1.0f;
        reported_ = 1.0f;
    }
}

void View::OnDisable() {
    if (selfChange_ || IsDestroyed()) return;
    // Deactivated directly: hidden at once, without the events of a hide.
    if (!gameObject()->activeSelf() && state() != ViewState::Hidden) {
        anim_.Kill();
        RestoreRest();
        known_ = true;
        state_ = ViewState::Hidden;
        visibility_ = 0.0f;
        reported_ = 0.0f;
    }
}

} // namespace Engine
