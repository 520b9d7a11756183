/*
 * Drives the in-level HUD: a percentage bar, the level title with its progress, the dodge
 * countdown and the row of bullet icons. Level progress is reduced to a fraction from 0 to 1 and
 * ends in SimpleSlider::SetValue, which stores the value and redraws at once. The countdown resets
 * whenever its object is enabled or disabled and advances in FixedUpdate in between. Bullet icons
 * come from the shared object pools, so each rebuild hands the old ones back before spawning new
 * ones, and the row listens to the game state while enabled so that it can hide itself when the
 * level ends.
 */
#include "game/ui/HudWidgets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/util/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/UiTweens.h"
#include "game/Globals.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/QuestEvent.h"
#include "game/services/AudioController.h"
#include "game/services/LocalizationController.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;
#include "game/ui/UIManager.h"

using Tolvar::Core::Log;

EVADE_REGISTER_COMPONENT(SimpleSlider, "SimpleSlider",
    field(&SimpleSlider::IncludeVibration, "IncludeVibration"),
    field(&SimpleSlider::ShowPercentage, "ShowPercentage"),
    field(&SimpleSlider::TextPercentage, "TextPercentage"),
    field(&SimpleSlider::TextPercentageGUI, "TextPercentageGUI"),
    field(&SimpleSlider::FillImage, "FillImage"))

EVADE_REGISTER_COMPONENT(ProgressUpdater, "ProgressUpdater",
    field(&ProgressUpdater::LevelText, "LevelText"),
    field(&ProgressUpdater::LevelText_GUI, "LevelText_GUI"),
    field(&ProgressUpdater::Slider, "Slider"))

EVADE_REGISTER_COMPONENT(DodgeTimerUI, "DodgeTimerUI",
    field(&DodgeTimerUI::Text_DodgeTimer, "Text_DodgeTimer"),
    field(&DodgeTimerUI::Image_DodgeTimer, "Image_DodgeTimer"),
    field(&DodgeTimerUI::duration, "duration"),
    field(&DodgeTimerUI::initialDuration, "initialDuration"))

EVADE_REGISTER_COMPONENT(UIBullet, "UIBullet")

EVADE_REGISTER_COMPONENT(UIBulletUpdater, "UIBulletUpdater",
    field(&UIBulletUpdater::BulletTemplate, "BulletTemplate"),
    field(&UIBulletUpdater::Spacing, "Spacing"),
    field(&UIBulletUpdater::RowWidth, "RowWidth"))

namespace {
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

const Engine::Color kTimerYellow{1.0f, 0.92f, 0.016f, 1.0f};
const Engine::Color kTimerRed{1.0f, 0.0f, 0.0f, 1.0f};
} // namespace

// --- SimpleSlider -----------------------------------------------------------------------------

void SimpleSlider::SetValue(float v) {
    value_ = v;
    UpdateValue();
}

void SimpleSlider::UpdateValue() {
    // Only the drawn fill is clamped; value_ keeps the raw number, and a later tween starts from
    // that raw number.
    const float fill = Clamp01(value_);
    if (Engine::Image* image = FillImage.Get()) image->fillAmount = fill;
    // TextPercentage gates everything below: without it neither TextPercentageGUI nor the haptic
    // is reached, even when those are set.
    if (!ShowPercentage || !TextPercentage) return;
    // Rounding down keeps "100%" for a full bar: a fill of 0.996 still reads 99%.
    const int p = std::clamp(static_cast<int>(std::floor(fill * 100.0f)), 0, 100);
    const std::string text = std::to_string(p) + "%";
    TextPercentage->text = text;
    if (Engine::Label* gui = TextPercentageGUI.Get()) gui->text = text;
    if (IncludeVibration) AudioController::Haptic(HapticType::RigidImpact);
}

void SimpleSlider::UpdateValueWithAnimation(float newValue, std::function<void()> onFinished, float delay) {
    // An older animation still running would keep writing value_ against the new one, so it is
    // stopped first.
    if (tween_) tween_.Kill();
    // The tween can outlive the slider, so its callback goes through a Ref and does nothing once
    // the object is gone.
    Engine::Ref<SimpleSlider> self(this);
    tween_ = Engine::Tweens::Float(value_, std::min(newValue, 1.0f), 1.5, [self](float v) {
        if (SimpleSlider* s = self.Get()) s->SetValue(v);
    });
    tween_.SetTarget(this).SetDelay(delay);
    if (onFinished) tween_.OnComplete(std::move(onFinished));
}

// --- ProgressUpdater ----------------------------------------------------------------------------

void ProgressUpdater::Init() {
    CheckIfObjectAssigned<Engine::Label>(LevelText_GUI);
    CheckIfObjectAssigned<SimpleSlider>(Slider);
    const LevelManager* lm = LevelManager::Instance();
    const GameManager* gm = GameManager::Instance();
    if (!lm) return;
    if (gm && gm->IsMatrixModeOn) UpdateMatrixModeLevelText(lm->CurrentLevelNo);
    else UpdateLevelText(lm->CurrentLevelNo, false);
}

void ProgressUpdater::UpdateSlider(float currentPosition, float startPosition, float endPosition) {
    const float span = endPosition - startPosition;
    // A zero-length track is complete as soon as it is reached.
    const float left = span == 0.0f ? 0.0f : (endPosition - std::max(currentPosition, startPosition)) / span;
    // With start 10 and end 110, a position of 60 leaves 0.5 and shows 0.5. Positions before the
    // start count as the start and show 0; positions past the end make the remainder negative,
    // which clamps to a full bar.
    UpdateSlider(1.0f - Clamp01(left));
}

void ProgressUpdater::UpdateSlider(float progressValue) {
    if (SimpleSlider* s = Slider.Get()) s->SetValue(Clamp01(progressValue));
}

void ProgressUpdater::UpdateLevelText(int levelNo, bool isBonus) {
    std::string text = isBonus ? LocalizationController::GetTranslation("BONUS") : LocalizationController::LEVEL();
    if (!isBonus) {
        text += ' ';
        text += std::to_string(levelNo);
    }
    if (Engine::Label* l = LevelText.Get()) l->text = text;
    if (Engine::Label* l = LevelText_GUI.Get()) l->text = text;
}

// Writes LevelText_GUI only; LevelText keeps whatever it showed before.
void ProgressUpdater::UpdateMatrixModeLevelText(int levelNo) {
    std::string name = UserPrefs::GetRemoteString(Remote::matrix_event_challenge_name, "");
    // No stored name must not leave a bare " 3" as the title.
    if (name.empty()) name = LocalizationController::CHALLENGE();
    if (Engine::Label* l = LevelText_GUI.Get()) l->text = name + " " + std::to_string(levelNo);
}

// --- DodgeTimerUI ------------------------------------------------------------------------------

bool DodgeTimerUI::dodgeTimerIsOn_remote() { return UserPrefs::GetDodgeTimerToggle(); }

// Without a body controller this returns initialDuration itself, so the resets in OnEnable and
// OnDisable leave the configured duration as it was.
float DodgeTimerUI::DodgeModeDuration() const {
    if (const BodyController* body = BodyController::Instance()) return body->DodgeModeDuration;
    return initialDuration;
}

void DodgeTimerUI::ShowDuration(float seconds) {
    if (Engine::Label* l = Text_DodgeTimer.Get()) {
        char buffer[32];
        // "%g" drops trailing zeros: 5 shows as "5" and 2.5 as "2.5". Once the countdown runs,
        // FixedUpdate writes whole seconds instead.
        std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(seconds));
        l->text = buffer;
    }
}

void DodgeTimerUI::OnEnable() {
    initialDuration = duration = DodgeModeDuration();
    if (Engine::Image* image = Image_DodgeTimer.Get()) {
        // The alert blink loops forever, so it has to be killed before the colour is reset, or it
        // would go on painting over the yellow.
        Engine::TweenManager::Get().Kill(image);
        image->color = kTimerYellow;
        image->fillAmount = 1.0f;
    }
    ShowDuration(initialDuration);
    alertMin = UserPrefs::GetDodgeAlertMin();
    startCountDown = true;
    alerting = false;
}

void DodgeTimerUI::OnDisable() {
    startCountDown = false;
    if (Engine::Image* image = Image_DodgeTimer.Get()) {
        Engine::TweenManager::Get().Kill(image);
        image->color = kTimerYellow;
    }
    // The blink was killed through its image above; this drops the handle left over from it.
    alertTween = {};
    initialDuration = DodgeModeDuration();
    duration = initialDuration;
    ShowDuration(duration);
}

void DodgeTimerUI::FixedUpdate() {
    if (!startCountDown) return;
    const double scale = Engine::Time::timeScale();
    // One physics step is 0.02 s x the time scale: divided by the scale it is
    // the real time that passed.
    if (scale > 0.0) duration -= static_cast<float>(Engine::Time::fixedDeltaTime() / scale);

    Engine::Image* image = Image_DodgeTimer.Get();
    // The alerting flag lets the blink start once per countdown instead of stacking a new tween on
    // every step. If alertMin is above the starting duration, say 10 against 5, the blink begins
    // on the first step.
    if (!alerting && duration < static_cast<float>(alertMin)) {
        alerting = true;
        if (image)
            alertTween = Engine::Tweens::ColorTo(image, kTimerRed, 0.2)
                             .SetEase(Engine::Ease::InOutSine)
                             .SetLoops(-1, Engine::LoopType::Yoyo)
                             .SetUnscaledTime(true);
    }
    // A tiny remainder would be rounded up to "1" by the ceil below, so anything under a
    // millisecond counts as finished.
    if (duration >= 0.001f) {
        // Endless dodging changes only the label, to an infinity sign; duration and the fill keep
        // running down.
        const bool endless = Globals::IsGodModeOn || QuestEvent::Get().IsUnlimitedDodgeActive();
        if (Engine::Label* l = Text_DodgeTimer.Get())
            l->text = endless ? std::string("\xE2\x88\x9E")
                                           : std::to_string(static_cast<int>(std::ceil(duration)));
        // With 4.2 of 5 seconds left the label reads 5 and the fill is 0.84. The guard covers a
        // countdown configured with no length.
        if (image) image->fillAmount = initialDuration > 0.0f ? duration / initialDuration : 0.0f;
    } else {
        if (image) image->fillAmount = 0.0f;
        if (Engine::Label* l = Text_DodgeTimer.Get()) l->text = "0";
    }
}

// --- Bullet icons ------------------------------------------------------------------------------

void UIBullet::Awake() { effect_.Reset(gameObject()->GetComponentInChildren<Engine::UIEffect>(true)); }

// A pooled icon may come back spent from its last use, so its effect and its active flag are both
// restored here.
void UIBullet::OnSpawned() {
    if (Engine::UIEffect* e = effect_.Get()) e->effectFactor = 0.0f;
    bulletActive = true;
}

bool UIBullet::ToggleBullet(bool isOn) {
    Engine::UIEffect* e = effect_.Get();
    if (!bulletActive || isOn) {
        if (e) e->effectFactor = 1.0f;
        return false;
    }
    if (e) e->effectFactor = 1.0f;
    // Once cleared, DecreaseBullet passes over this icon and a second call cannot replay the
    // punch.
    bulletActive = false;
    Engine::Tweens::PunchScale(transform(), glm::vec3(0.1f), 0.1, 0, 1.0f);
    return true;
}

void UIBulletUpdater::UpdateUIWithBulletCount(int totalCount, int bulletCountToReload) {
    auto& pools = Engine::ObjectPools::Get();
    // Icons return to the pool before the template check, so a missing template leaves an empty
    // row and not a stale one.
    for (auto& b : uiBullets)
        if (UIBullet* bullet = b.Get()) pools.Despawn(bullet->gameObject());
    uiBullets.clear();
    if (!BulletTemplate.IsSet()) {
        if (totalCount > 0) Log::Warning(this, "No bullet icon template: the magazine is not shown");
        return;
    }
    float step = Spacing;
    // N icons have N - 1 gaps: 11 icons in a RowWidth of 200 get at most 20 each, so a Spacing of
    // 30 shrinks to 20, while 5 icons could have 50 and keep 30. A single icon has no gap to
    // divide by.
    if (RowWidth > 0.0f && totalCount > 1) step = std::min(step, RowWidth / static_cast<float>(totalCount - 1));
    for (int i = 0; i < totalCount; ++i) {
        Engine::GameObject* copy = pools.Spawn(BulletTemplate, transform());
        UIBullet* bullet = copy ? copy->GetComponent<UIBullet>() : nullptr;
        if (!bullet) continue;
        uiBullets.emplace_back(bullet);
        // Only x is set; y stays where the template put it. A step of 0 leaves the whole position
        // alone.
        if (step != 0.0f)
            if (auto* rect = copy->GetComponent<Engine::RectTransform>())
                rect->SetAnchoredPosition({step * static_cast<float>(i), rect->anchoredPosition().y});
    }
    if (bulletCountToReload != 0) {
        // bulletCountToReload is the number of bullets left: 6 in total with 4 left spends the
        // first 2. The clamp covers a count above the total and a list shorter than totalCount,
        // since copies without a UIBullet are not listed.
        const int spent = std::clamp(totalCount - bulletCountToReload, 0, static_cast<int>(uiBullets.size()));
        for (int i = 0; i < spent; ++i)
            if (UIBullet* b = uiBullets[i].Get()) b->ToggleBullet(false);
    }
}

void UIBulletUpdater::DecreaseBullet() {
    // Goes in spawn order, the same end from which a rebuild spends icons, so the spent ones stay
    // together at the front. With none left it does nothing.
    for (auto& b : uiBullets)
        if (UIBullet* bullet = b.Get(); bullet && bullet->bulletActive) {
            bullet->ToggleBullet(false);
            return;
        }
}

void UIBulletUpdater::OnEnable() {
    // The subscription is keyed by this object, and OnDisable removes it by the same key; the
    // callback captures this and must not outlive it.
    if (GameManager* gm = GameManager::Instance())
        gm->CurrentGameState.OnValueChange.Subscribe([this] { GameStateChanged(); }, this);
}

void UIBulletUpdater::OnDisable() {
    if (GameManager* gm = GameManager::Instance()) gm->CurrentGameState.OnValueChange.Unsubscribe(this);
}

void UIBulletUpdater::GameStateChanged() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) return;
    // The state is read back from the manager, and both endings of a level hide the icons.
    const GameState s = gm->GetGameState();
    if (s == GameState::GameSuccess || s == GameState::GameFailed)
        if (UIManager* ui = UIManager::Instance()) ui->Toggle_UIBullets(false);
}
