/*
 * Runs the animated multiplier widgets of the reward claim: a swinging bar, a turning needle, a
 * dice board and a row of flashing cards. ChooseClaimWidget() picks one for a level, and the
 * tables in Claims turn an angle, a dice sum or a card index into a multiplier. The bar, needle
 * and cards read the level's money when enabled and rewrite their captions as they move, until a
 * stop call freezes the multiplier and returns it. The dice board works the other way round: its
 * result is fixed when the roll starts, and the dice and token then play it out.
 */
#include "game/ui/ClaimWidgets.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/tween/Tweens.h"
#include "game/Globals.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/Sound.h"
#include "game/ui/UIManager.h"
#include "game/services/AudioController.h"

using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(ClaimRotationUpdater, "ClaimRotationUpdater",
    field(&ClaimRotationUpdater::IsSlider, "IsSlider"),
    field(&ClaimRotationUpdater::Rect, "Rect"),
    field(&ClaimRotationUpdater::TextClaimMoney, "TextClaimMoney"),
    field(&ClaimRotationUpdater::TextClaimMultiplier, "TextClaimMultiplier"),
    field(&ClaimRotationUpdater::SwingDegrees, "SwingDegrees"),
    field(&ClaimRotationUpdater::SweepSeconds, "SweepSeconds"),
    field(&ClaimRotationUpdater::Marker, "Marker"),
    field(&ClaimRotationUpdater::MarkerTravel, "MarkerTravel"))

EVADE_REGISTER_COMPONENT(Dice, "Dice", field(&Dice::Faces, "Faces"))

EVADE_REGISTER_COMPONENT(Dices, "Dices", field(&Dices::Dice1, "Dice1"), field(&Dices::Dice2, "Dice2"))

EVADE_REGISTER_COMPONENT(Monopoly, "Monopoly",
    field(&Monopoly::MoveSpeed, "MoveSpeed"),
    field(&Monopoly::WaitingFor, "WaitingFor"),
    field(&Monopoly::DicesRef, "Dices"),
    field(&Monopoly::Text_FinalClaim, "Text_FinalClaim"),
    field(&Monopoly::Indicator, "Indicator"),
    field(&Monopoly::IndicatorPositions, "IndicatorPositions"))

EVADE_REGISTER_COMPONENT(RewardedCardsUI, "RewardedCardsUI",
    field(&RewardedCardsUI::ColorGrayedOut, "ColorGrayedOut"),
    field(&RewardedCardsUI::Cards, "Cards"),
    field(&RewardedCardsUI::Interval, "Interval"),
    field(&RewardedCardsUI::IntervalGrayOut, "IntervalGrayOut"),
    field(&RewardedCardsUI::IntervalGoWhite, "IntervalGoWhite"),
    field(&RewardedCardsUI::TextClaimMoney, "TextClaimMoney"),
    field(&RewardedCardsUI::TextClaimMultiplier, "TextClaimMultiplier"))

// --- Tables ------------------------------------------------------------------------------------

namespace Claims {

// Expects an angle from 0 to 360 and folds it around 0, so both sides of the bar pay alike: 352
// becomes 8, which is under 10 and gives 4.
int SlidingBarMultiplier(float z) {
    const float a = z > 180.0f ? 360.0f - z : z;
    if (a < 3.3f) return 5;
    if (a < 10.0f) return 4;
    if (a < 16.6f) return 3;
    return 2;
}

// Each sector runs from the previous edge, exclusive, to its own, inclusive: 90 gives 2 and 100
// gives 5. Zero, negative, NaN and anything above 360 give no value.
std::optional<int> NeedleMultiplier(float z) {
    struct Sector {
        float upTo;
        int multiplier;
    };
    static constexpr Sector sectors[] = {{41.5f, 4}, {90.0f, 2},  {129.0f, 5}, {173.5f, 2},
                                         {213.0f, 3}, {260.0f, 2}, {307.0f, 3}, {360.0f, 2}};
    if (!(z > 0.0f)) return std::nullopt;
    for (const Sector& s : sectors)
        if (z <= s.upTo) return s.multiplier;
    return std::nullopt;
}

// Two dice make 2 to 12. A 7 reads 4 from the table, while 12 lies past its end and takes the top
// value of 10.
int DiceMultiplier(int sum) {
    static constexpr int bySum[] = {2, 2, 5, 3, 2, 4, 3, 4, 5, 4, 5, 2};   // sums 0..11
    if (sum < 1 || sum > 11) return 10;
    return bySum[sum];
}

int CardMultiplier(int index) {
    static constexpr int byIndex[] = {2, 3, 4, 5, 4, 3};
    if (index < 0 || index >= 6) return 2;
    return byIndex[index];
}

// Multiplied in 64 bits, then clamped: 1,000,000,000 times 5 gives INT_MAX instead of overflowing.
int MultipliedMoney(int money, int multiplier) {
    return static_cast<int>(std::clamp<int64_t>(static_cast<int64_t>(money) * multiplier, INT_MIN, INT_MAX));
}

std::string ClaimCaption(int multiplier) {
    std::string text = "CLAIM x";
    text += std::to_string(multiplier);
    return text;
}

} // namespace Claims

// Returns the default choice when mode is 0 or less, the level is below startLevel, or the level
// is off the interval. Otherwise modes 1 to 5 name a widget directly, 6 alternates the two card
// widgets by order, and 7 and up rotate through five. The flag is true where order made the
// choice.
ClaimChoice ChooseClaimWidget(int mode, int level, int startLevel, int interval, int order) {
    if (mode <= 0 || level < startLevel) return {};
    const int64_t d = static_cast<int64_t>(level) - startLevel;
    // An interval of 0 means the start level alone and -1 means every level from it on. With start
    // 3 and interval 3, level 12 has d = 9 and qualifies; level 13 does not.
    const bool onInterval = interval == 0 ? d == 0 : interval == -1 ? true : d % interval == 0;
    if (!onInterval) return {};
    if (mode >= 7) {
        static constexpr ClaimWidget rotation[] = {ClaimWidget::Sliding, ClaimWidget::Monopoly, ClaimWidget::Rotating,
                                                   ClaimWidget::Cards, ClaimWidget::CardsStraight};
        // The counter is a stored value: a damaged negative one still picks a widget.
        return {rotation[((order % 5) + 5) % 5], true};
    }
    if (mode == 6) return {order % 2 == 0 ? ClaimWidget::Cards : ClaimWidget::CardsStraight, true};
    // A direct cast, so the numeric values of ClaimWidget must keep matching the mode numbers.
    return {static_cast<ClaimWidget>(mode), false};
}

// Without a UIManager the amount is computed from the saved preferences instead.
int ClaimLevelMoney() {
    if (const UIManager* ui = UIManager::Instance()) return ui->LevelMoney();
    return UserPrefs::CalculateMoneyEarned();
}

namespace {

// Either label may be missing. Money 250 at multiplier 4 reads "CLAIM x4" and "+1000".
void WriteClaimTexts(Engine::Label* multiplierText, Engine::Label* moneyText, int multiplier, int money) {
    if (multiplierText) multiplierText->text = Claims::ClaimCaption(multiplier);
    if (moneyText) {
        std::string text(1, '+');
        text += std::to_string(Claims::MultipliedMoney(money, multiplier));
        moneyText->text = text;
    }
}

} // namespace

// --- The sliding bar and the rotating needle -------------------------------------------------------

void ClaimRotationUpdater::OnEnable() {
    moneyEarned = ClaimLevelMoney();
    Engine::RectTransform* rect = Rect.Get();
    // After Stop() has cleared isRunning, enabling again takes the new money but starts no
    // animation.
    if (!rect || !isRunning) return;
    Engine::Transform* t = rect->transform();
    Engine::Ref<Engine::RectTransform> marker = Marker;
    // Marker distance per degree: a travel of 200 over a swing of 20 gives 10, so -20 degrees puts
    // the marker at x = -200. A zero swing would divide by zero, so the marker then stays at 0.
    const float travel = SwingDegrees != 0.0f ? MarkerTravel / SwingDegrees : 0.0f;
    auto setAngle = [t, marker, travel](float degrees) {
        t->SetLocalEulerAngles({0.0f, 0.0f, degrees});
        if (Engine::RectTransform* m = marker.Get()) m->SetAnchoredPosition({degrees * travel, m->anchoredPosition().y});
    };
    if (IsSlider) {
        // Set by hand so that the Refresh() below reads the start angle, whenever the tween makes
        // its first step.
        setAngle(-SwingDegrees);
        animation_ = Engine::Tweens::Float(-SwingDegrees, SwingDegrees, SweepSeconds, setAngle)
                         .SetEase(Engine::Ease::InOutSine)
                         .SetLoops(-1, Engine::LoopType::Yoyo);
    } else {
        animation_ = Engine::Tweens::Float(0.0f, 360.0f, SweepSeconds, setAngle)
                         .SetEase(Engine::Ease::Linear)
                         .SetLoops(-1, Engine::LoopType::Restart);
    }
    // Unscaled time keeps the widget moving while the game's time scale is 0.
    animation_.SetUnscaledTime(true).SetTarget(t);
    Refresh();
}

void ClaimRotationUpdater::OnDisable() { animation_.Kill(); }

void ClaimRotationUpdater::Update() {
    if (isRunning) Refresh();
}

void ClaimRotationUpdater::Refresh() {
    const Engine::RectTransform* rect = Rect.Get();
    if (!rect) return;
    // Brings the angle into 0 to 360 for the tables: -20 becomes 340, which the bar's table folds
    // back to 20.
    float z = std::fmod(rect->transform()->localEulerAngles().z, 360.0f);
    if (z < 0.0f) z += 360.0f;
    // A needle exactly on 0 belongs to no sector, so the previous multiplier and captions stay.
    if (IsSlider) multiplier = Claims::SlidingBarMultiplier(z);
    else if (const auto m = Claims::NeedleMultiplier(z)) multiplier = *m;
    else return;
    WriteClaimTexts(TextClaimMultiplier.Get(), TextClaimMoney.Get(), multiplier, moneyEarned);
}

// Reads the angle once more before freezing, so the returned multiplier matches where the marker
// stands now and not where the last Update() saw it.
int ClaimRotationUpdater::Stop() {
    // Only ever stops: a second tap after a skipped video must not set the marker
    // moving again while the multiplier stays frozen.
    if (isRunning) Refresh();
    animation_.Pause();
    isRunning = false;
    return multiplier;
}

// --- Dice ------------------------------------------------------------------------------------------

void Dice::RollDice(int faceToReveal) {
    // Ten random faces 0.3 s apart, then the value.
    CallMethodPeriodically([this] { ChangeFace(-1); }, 3.0f, 0.3f, [this, faceToReveal] { ChangeFace(faceToReveal); });
}

// A face from 1 to 6 is shown as Faces[face - 1]; 0 or less shows a random one. The random number
// is drawn either way, so a reveal uses up a draw as well.
void Dice::ChangeFace(int faceToReveal) {
    const int r = Engine::GameRandom().Range(0, 6);
    const int index = faceToReveal > 0 ? faceToReveal - 1 : r;
    for (size_t i = 0; i < Faces.size(); ++i) {
        Engine::GameObject* face = Faces[i].Get();
        if (!face) continue;
        const bool shown = static_cast<int>(i) == index;
        face->SetActive(shown);
        if (shown) Engine::Tweens::PunchScale(face->transform(), glm::vec3(0.1f), 0.1, 10, 1.0f).SetUnscaledTime(true);
    }
    shown_ = index + 1;
}

// The values are settled and returned at once; the rolling faces are only for show, and a missing
// die still counts towards the sum.
int Dices::RollDices() {
    Engine::RandomSource& rand = Globals::Rand();
    const int first = rand.Range(1, 7);
    // A double six would pay ten times: the second die rarely follows a six.
    const bool lowerSecond = first == 6 && rand.Range(0.0f, 1.0f) <= 0.9f;
    // The upper bound is exclusive. After a six, nine times in ten the second die draws from 1 to
    // 5, which brings a double six from about 2.8% down to about 0.28%.
    const int second = rand.Range(1, lowerSecond ? 6 : 7);
    if (Dice* d = Dice1.Get()) d->RollDice(first);
    if (Dice* d = Dice2.Get()) d->RollDice(second);
    return first + second;
}

// --- The dice board ----------------------------------------------------------------------------------

std::pair<int, int> Monopoly::StartRollingDices() {
    // Without dice the sum is drawn directly from 2 to 12.
    const int sum = DicesRef ? DicesRef->RollDices() : Globals::Rand().Range(2, 13);
    // The dice tumble for 3 seconds, so the token sets off just after they settle.
    CallMethod([this, sum] { MoveIndicator(sum); }, 3.25f);
    const int m = Claims::DiceMultiplier(sum);
    // The caption is written now, but it is Step() that switches its object on once the token has
    // arrived.
    if (Engine::Label* l = Text_FinalClaim.Get()) {
        std::string text(1, 'X');
        text += std::to_string(m);
        l->text = text;
    }
    return {m, sum};
}

void Monopoly::MoveIndicator(int moveCount) { Step(moveCount); }

// Moves the token one square and schedules itself for the rest. currentPosition is the next square
// to land on: with 12 squares, position 10 and 3 moves, it visits 10, 11 and 0 and ends at 1.
void Monopoly::Step(int left) {
    if (left <= 0) {
        AudioController::Haptic(HapticType::Success);
        if (DicesRef) DicesRef->gameObject()->SetActive(false);
        if (Engine::Label* l = Text_FinalClaim.Get()) l->gameObject()->SetActive(true);
        return;
    }
    if (currentPosition >= static_cast<int>(IndicatorPositions.size())) currentPosition = 0;
    Engine::RectTransform* token = Indicator.Get();
    const size_t square = static_cast<size_t>(currentPosition);
    if (token && square < IndicatorPositions.size())
        if (const Engine::RectTransform* to = IndicatorPositions[square].Get()) {
            // Starts as the token's own position, so if no parent rectangle is found the tween
            // goes nowhere. Otherwise the square's screen centre is converted into the token's
            // parent space, since the two may have different parents.
            glm::vec2 local = token->anchoredPosition();
            if (const Engine::Transform* up = token->transform()->parent())
                if (const auto* parent = up->gameObject()->GetComponent<Engine::RectTransform>())
                    parent->ScreenToLocalPoint(to->ScreenBounds().Center(), local);
            Engine::Tweens::To([token] { return token->anchoredPosition(); },
                               [token](const glm::vec2& v) { token->SetAnchoredPosition(v); }, local, MoveSpeed)
                .SetTarget(token)
                .SetEase(Engine::Ease::OutQuad);
        }
    AudioController::Haptic(HapticType::RigidImpact);
    // MoveSpeed is used as the tween's duration, so the next step waits for this move to finish
    // plus the WaitingFor pause.
    CallMethod(
        [this, left] {
            ++currentPosition;
            Step(left - 1);
        },
        MoveSpeed + WaitingFor);
}

// --- Cards ---------------------------------------------------------------------------------------------

void RewardedCardsUI::OnEnable() {
    moneyEarned = ClaimLevelMoney();
    if (Cards.empty()) return;
    // A random first card; the timer then walks the row in order and wraps at the end.
    currentIndex = Engine::GameRandom().Range(0, static_cast<int>(Cards.size()));
    LightIndex(currentIndex);
    flipping_ = CallMethodContinuously(
        [this] {
            currentIndex = (currentIndex + 1) % static_cast<int>(Cards.size());
            LightIndex(currentIndex);
        },
        Interval);
}

void RewardedCardsUI::OnDisable() {
    Engine::StopRoutine(flipping_);
    flipping_ = {};
}

void RewardedCardsUI::LightIndex(int index) {
    lit_.Kill();   // the last card's fade must not carry on over its gray
    for (size_t i = 0; i < Cards.size(); ++i) {
        Engine::Image* card = Cards[i].Get();
        if (!card) continue;
        if (static_cast<int>(i) == index) {
            // The fade starts from the card's present colour, so relighting a card that is already
            // white causes no flash.
            lit_ = Engine::Tweens::To([card] { return card->color; },
                                      [card](const Engine::Color& c) { card->color = c; },
                                      Engine::Color(1.0f, 1.0f, 1.0f, 1.0f), IntervalGoWhite)
                       .SetTarget(card);
            // The lit card stands out a little too.
            card->transform()->SetLocalScale(glm::vec3(1.12f));
        } else {
            card->color = ColorGrayedOut;
            card->transform()->SetLocalScale(glm::vec3(1.0f));
        }
    }
    UpdateTexts();
}

void RewardedCardsUI::UpdateTexts() {
    WriteClaimTexts(TextClaimMultiplier.Get(), TextClaimMoney.Get(), GetCarpan(), moneyEarned);
}

int RewardedCardsUI::StopFlipping() {
    Engine::StopRoutine(flipping_);
    flipping_ = {};
    // With no cards every index is out of range; 0 is used and LightIndex() just rewrites the
    // texts.
    if (currentIndex < 0 || currentIndex >= static_cast<int>(Cards.size())) currentIndex = 0;
    // Relit so that the card on show and the captions agree with the multiplier returned.
    LightIndex(currentIndex);
    return GetCarpan();
}
