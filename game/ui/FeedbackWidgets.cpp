/*
 * Drives small HUD pieces from player states, taps and pooling. The hand reacts to the player's
 * state, and the switch advances one progress value from Update until the move ends and isOn
 * flips. Floating texts come from a pool, are placed through the main camera and are booked to go
 * back at once. Label fades start when the label leaves its pool and are undone when it returns,
 * so a reused label starts in its first colour.
 */
#include "game/ui/FeedbackWidgets.h"

#include <algorithm>

#include "engine/camera/Camera.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Routine.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/services/LocalizationController.h"

EVADE_REGISTER_COMPONENT(TutorialHand, "TutorialHand",
    field(&TutorialHand::handImage, "handImage"))

EVADE_REGISTER_COMPONENT(ToggleController, "ToggleController",
    field(&ToggleController::isOn, "isOn"),
    field(&ToggleController::toggleOnBGImage, "toggleOnBGImage"),
    field(&ToggleController::toggleOffBGImage, "toggleOffBGImage"),
    field(&ToggleController::toggleBgImage, "toggleBgImage"),
    field(&ToggleController::toggle, "toggle"),
    field(&ToggleController::handle, "handle"),
    field(&ToggleController::handleOffset, "handleOffset"),
    field(&ToggleController::speed, "speed"))

EVADE_REGISTER_COMPONENT(ToggleButton, "ToggleButton")

EVADE_REGISTER_COMPONENT(UITextUpdater, "UITextUpdater",
    field(&UITextUpdater::AscendQuantity, "AscendQuantity"),
    field(&UITextUpdater::IsRichText, "IsRichText"),
    field(&UITextUpdater::TextTemplate, "TextTemplate"))

EVADE_REGISTER_COMPONENT(PopUpTextUI, "PopUpTextUI",
    field(&PopUpTextUI::PopUpText, "PopUpText"))

EVADE_REGISTER_COMPONENT(FadeOutRichText, "FadeOutRichText",
    field(&FadeOutRichText::AutoFadeOut, "AutoFadeOut"),
    field(&FadeOutRichText::AutoFadeOutTime, "AutoFadeOutTime"),
    field(&FadeOutRichText::AutoFadeOutDelay, "AutoFadeOutDelay"))

EVADE_REGISTER_COMPONENT(FadeOuttext, "FadeOuttext",
    field(&FadeOuttext::AutoFadeOut, "AutoFadeOut"),
    field(&FadeOuttext::AutoFadeOutTime, "AutoFadeOutTime"),
    field(&FadeOuttext::AutoFadeOutDelay, "AutoFadeOutDelay"))

EVADE_REGISTER_COMPONENT(CanvasRaycastUpdater, "CanvasRaycastUpdater",
    field(&CanvasRaycastUpdater::IsInteractable, "IsInteractable"),
    field(&CanvasRaycastUpdater::IsRaycastBlocked, "IsRaycastBlocked"))

// --- TutorialHand ------------------------------------------------------------------------------

void TutorialHand::Awake() {
    if (!handImage) handImage.Reset(gameObject()->GetComponentInChildren<Engine::Image>(true));
    if (Engine::Image* image = handImage.Get()) image->SetEnabled(false);
    // The resting place is read once; sweeps are measured from it and end on it, so repeated ones
    // do not drift.
    localPosition = transform()->localPosition();
}

void TutorialHand::OnEnable() {
    // The callback holds a bare this, so OnDisable has to remove it under the same key.
    if (PlayerController* player = PlayerController::Instance())
        player->CurrPlayerState.OnValueChange.Subscribe([this] { PlayerStateChanged(); }, this);
    // The player may already be dodging when the hand is enabled, so the state is looked at
    // without waiting for a change.
    PlayerStateChanged();
}

void TutorialHand::OnDisable() {
    if (PlayerController* player = PlayerController::Instance()) player->CurrPlayerState.OnValueChange.Unsubscribe(this);
    if (sweep_) sweep_.Kill();
}

// States other than the two tested leave the hand as it is: it stays visible after the dodge until
// BulletCamera hides it.
void TutorialHand::PlayerStateChanged() {
    const PlayerController* player = PlayerController::Instance();
    if (!player) return;
    Engine::Image* image = handImage.Get();
    const PlayerState state = player->CurrPlayerState.Value();
    if (state == PlayerState::BulletCamera) {
        if (image) image->SetEnabled(false);
    } else if (state == PlayerState::Dodging && LevelManager::LevelNoOfThisRun() == 1) {
        if (image) image->SetEnabled(true);
        // A sweep left from an earlier dodge would write the same x as the new one.
        if (sweep_) sweep_.Kill();
        Engine::Ref<TutorialHand> self(this);
        // The dodge runs in slow motion; the hand moves at the player's pace, a
        // drag's length to the right of where it stands (the way a limb is dragged).
        sweep_ = Engine::Tweens::LocalMoveX(transform(), localPosition.x + kSweepLength, 1.0)
                     .SetDelay(1.0)
                     .SetLoops(3, Engine::LoopType::Restart)
                     .SetUnscaledTime(true)
                     .SetTarget(this)
                     .OnComplete([self] {
                         // The last loop ends kSweepLength to the right, so the hand is put back
                         // by hand, if it still exists.
                         if (TutorialHand* h = self.Get()) h->transform()->SetLocalPosition(h->localPosition);
                     });
    }
}

// --- ToggleController ---------------------------------------------------------------------------

namespace {
// The function is taken by value so that the coroutine keeps its own copy across the wait; a
// reference would dangle once the caller returned.
Engine::Routine EndOfFrameThen(std::function<void()> then) {
    co_await Engine::WaitForEndOfFrame();
    then();
}
} // namespace

void ToggleController::Measure() {
    Engine::RectTransform* knob = handle.Get();
    Engine::RectTransform* body = toggle.Get();
    if (!knob || !body) return;
    handleSize = knob->Size().x;
    const float w = body->Size().x;
    // The knob stops a tenth of its width short of the edge. A body 100 wide with a knob of 40
    // gives 50 - 20 - 4 = 26 for on and -26 for off.
    onPosX = w * 0.5f - handleSize * 0.5f - handleSize * 0.1f;
    offPosX = -onPosX;
    if (Engine::Image* bg = toggleBgImage.Get()) bg->sprite = isOn ? toggleOnBGImage : toggleOffBGImage;
    knob->SetAnchoredPosition({isOn ? onPosX : offPosX, knob->anchoredPosition().y});
}

void ToggleController::SetupToggle() {
    Engine::Ref<ToggleController> self(this);
    Engine::StartRoutine(this, EndOfFrameThen([self] {
        if (ToggleController* c = self.Get()) c->Measure();
    }));
}

// Progress grows by speed times the frame time, so a speed of 4 crosses in a quarter of a second.
// The position is capped at the end point, and the move is closed in the first frame where t
// exceeds 1.
void ToggleController::SmoothMove(Engine::RectTransform* toggleHandle, float startPosX, float endPosX) {
    t += speed * static_cast<float>(Engine::Time::deltaTime());
    if (toggleHandle) {
        const float x = startPosX + (endPosX - startPosX) * std::min(t, 1.0f);
        toggleHandle->SetAnchoredPosition({x, toggleHandle->anchoredPosition().y});
    }
    if (t > 1.0f) StopSwitching();
}

// Advances the same t as SmoothMove, so calling both in one frame doubles the pace; it does not
// end the move itself.
Engine::Color ToggleController::SmoothColor(const Engine::Color& startCol, const Engine::Color& endCol) {
    t += speed * static_cast<float>(Engine::Time::deltaTime());
    const float u = std::min(t, 1.0f);
    return {startCol.r + (endCol.r - startCol.r) * u, startCol.g + (endCol.g - startCol.g) * u,
            startCol.b + (endCol.b - startCol.b) * u, startCol.a + (endCol.a - startCol.a) * u};
}

void ToggleController::Transparency(Engine::CanvasGroup* alphaObj, float startAlpha, float endAlpha) {
    t += speed * static_cast<float>(Engine::Time::deltaTime());
    if (alphaObj) alphaObj->alpha = startAlpha + (endAlpha - startAlpha) * std::min(t, 1.0f);
}

// The argument is the side being left: the background takes the other side's sprite from the first
// frame, while isOn flips only on arrival.
void ToggleController::Toggle(bool toggleStatus) {
    if (Engine::Image* bg = toggleBgImage.Get()) bg->sprite = toggleStatus ? toggleOffBGImage : toggleOnBGImage;
    if (toggleStatus) SmoothMove(handle.Get(), onPosX, offPosX);
    else SmoothMove(handle.Get(), offPosX, onPosX);
}

// Progress is zeroed before a possible return move, which would otherwise start at its far end.
void ToggleController::StopSwitching() {
    switching = false;
    t = 0.0f;
    isOn = !isOn;
    // Tapped again while it moved: it goes back the other way.
    if (wanted_ && *wanted_ != isOn) Switching();
}

// The wish is set along with the state; an older one left in wanted_ would turn the switch back
// after its next move.
void ToggleController::ShowState(bool on) {
    isOn = on;
    wanted_ = on;
    switching = false;
    t = 0.0f;
    Measure();
}

bool ToggleController::OnMessage(const std::string& name, const std::any& arg) {
    if (name != "Switching") return false;
    // A bool names the wanted side, anything else just starts a move. During a move the bool is
    // only noted: switched from on to off and tapped on again midway, the knob first reaches off,
    // where StopSwitching sees the difference and sends it back.
    if (const bool* on = std::any_cast<bool>(&arg)) {
        wanted_ = *on;
        if (!switching && isOn != *on) Switching();
    } else {
        Switching();
    }
    return true;
}

void ToggleController::Update() {
    if (switching) Toggle(isOn);
}

void ToggleButton::Awake() {
    // A knob without a parent keeps an empty reference, and drags on it do nothing.
    if (Engine::Transform* parent = transform()->parent())
        toggleController.Reset(parent->gameObject()->GetComponent<ToggleController>());
}

void ToggleButton::OnBeginDrag(const Engine::PointerEvent&) {
    if (ToggleController* c = toggleController.Get()) c->Switching();
}

// --- UITextUpdater ------------------------------------------------------------------------------

Engine::GameObject* UITextUpdater::CreateTextOnScreen(const std::string& text, const glm::vec3& worldPosition,
                                                      bool animate) {
    // Null comes back without a template or when the pool gives no copy, so callers must expect
    // it.
    if (!TextTemplate.IsSet()) return nullptr;
    Engine::ObjectPools& pools = Engine::ObjectPools::Get();
    Engine::GameObject* copy = pools.Spawn(TextTemplate, transform());
    if (!copy) return nullptr;
    const Engine::Camera* cam = Engine::Camera::main();
    // Without a main camera the text goes to the middle of the area.
    const glm::vec3 vp = cam ? cam->WorldToViewportPoint(worldPosition) : glm::vec3(0.5f, 0.5f, 1.0f);
    if (Engine::RectTransform* r = copy->GetComponent<Engine::RectTransform>()) {
        // Anchored at the centre with the same place: what the viewport point is to the whole canvas.
        const Engine::RectTransform* area = gameObject()->GetComponent<Engine::RectTransform>();
        const glm::vec2 size = area ? area->Size() : glm::vec2(0.0f);
        r->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        // Viewport 0.5 is the centre, so on an area 1000 wide a point at x 0.7 lands 200 to the
        // right of it.
        r->SetAnchoredPosition({(vp.x - 0.5f) * size.x, (vp.y - 0.5f) * size.y});
        // The rise takes half a second, within the kTextSeconds the copy stays out.
        if (animate) Engine::Tweens::AnchorPosY(r, r->anchoredPosition().y + AscendQuantity, 0.5).SetTarget(r);
    }
    if (Engine::Label* label = copy->GetComponentInChildren<Engine::Label>(true)) {
        label->richText = IsRichText;
        // The callers pass the term ("HEADSHOT"); a text no table knows reads as itself.
        label->text = LocalizationController::GetTranslation(text);
    }
    // The returned copy is already due back in its pool, so a caller must not hold on to it beyond
    // kTextSeconds.
    pools.Despawn(copy, kTextSeconds);
    return copy;
}

// --- PopUpTextUI ----------------------------------------------------------------------------------

void PopUpTextUI::UpdateText(const std::string& text) {
    if (Engine::Label* l = PopUpText.Get()) l->text = text;
}

// --- Fading texts ---------------------------------------------------------------------------------

void FadeOutRichText::Awake() { TextToFadeOut.Reset(gameObject()->GetComponent<Engine::Label>()); }

void FadeOutRichText::OnSpawned() {
    if (AutoFadeOut) FadeOut({}, AutoFadeOutTime, AutoFadeOutDelay);
}

void FadeOutRichText::FadeOut(std::function<void()> OnFadeOutFinished, float second, float delay) {
    Engine::Label* label = TextToFadeOut.Get();
    if (!label) return;
    // The colour is stored at the first fade only; a later call may find the label half faded and
    // would store that as its start.
    if (!remembered_) {
        colorAtStart = label->color;
        remembered_ = true;
    }
    if (fade_) fade_.Kill();
    // The default delay and duration add up to 1 second, the time UITextUpdater leaves a text out.
    fade_ = Engine::Tweens::Fade(label, 0.0f, second).SetDelay(delay).SetTarget(label);
    if (callsBack_ && OnFadeOutFinished) fade_.OnComplete(std::move(OnFadeOutFinished));
}

// The tween is stopped first, or it could write over the restored colour. A label that has not
// faded is left alone, since colorAtStart still holds its white default.
void FadeOutRichText::OnDespawned() {
    if (fade_) fade_.Kill();
    if (Engine::Label* label = TextToFadeOut.Get(); label && remembered_) label->color = colorAtStart;
}

// A label can be destroyed without going back to its pool, so the tween is stopped here too; a
// second run only writes the same colour again.
void FadeOutRichText::OnDestroy() { OnDespawned(); }

// --- CanvasRaycastUpdater ---------------------------------------------------------------------------

void CanvasRaycastUpdater::Apply() {
    if (Engine::CanvasGroup* g = canvasGroup.Get()) {
        g->interactable = IsInteractable;
        g->blocksRaycasts = IsRaycastBlocked;
    }
}

void CanvasRaycastUpdater::Start() {
    canvasGroup.Reset(gameObject()->GetComponent<Engine::CanvasGroup>());
    Apply();
}

// An enable that comes before Start finds no group and changes nothing, which is why Start applies
// the flags itself.
void CanvasRaycastUpdater::OnEnable() { Apply(); }
