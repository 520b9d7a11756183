#pragma once
// The success screen's multiplier widgets, each turning the level's money into a
// multiplied claim: the sliding bar and the rotating needle (both a
// ClaimRotationUpdater reading the angle of a swinging rect), the dice board
// (Monopoly walking its token by the sum of two Dice), and the two rows of cards
// (RewardedCardsUI lighting one card after another until stopped).
//
// The tables that map angles, sums and card indices to multipliers are plain
// functions, so they are read (and tested) apart from the animations; which
// widget a level offers is ChooseClaimWidget.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "core/util/EnumNames.h"
#include "engine/core/GameObject.h"
#include "engine/time/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Claims {

/// The sliding bar: the angle folded about 0 (a = z, or 360 - z above 180);
/// below 3.3 pays 5, below 10 pays 4, below 16.6 pays 3, else 2.
int SlidingBarMultiplier(float zDegrees);
/// The rotating needle by sectors open below and closed above; exactly 0 (or an
/// angle outside 0..360) is no sector: the last multiplier stays.
std::optional<int> NeedleMultiplier(float zDegrees);
/// The dice board by the sum of the two dice.
int DiceMultiplier(int sum);
/// The cards by the lit card's index.
int CardMultiplier(int index);
/// The level's money times the multiplier, computed in 64 bits and held to the
/// 32-bit range the profile stores.
int MultipliedMoney(int money, int multiplier);
/// "CLAIM x5".
std::string ClaimCaption(int multiplier);

} // namespace Claims

/// The claim widget a level offers.
enum class ClaimWidget { Normal = 0, Sliding = 1, Rotating = 2, Monopoly = 3, Cards = 4, CardsStraight = 5 };
TOLVAR_ENUM_NAMES(ClaimWidget, Normal, Sliding, Rotating, Monopoly, Cards, CardsStraight)

struct ClaimChoice {
    ClaimWidget widget = ClaimWidget::Normal;
    /// The rotation counter moves on (modes 6 and 7 on a level that shows a widget).
    bool advancesOrder = false;
};

/// The widget for `mode` (rewarded3x_modes) on `level`, with the first level and
/// the interval of the widget levels and the rotation counter `order`.
ClaimChoice ChooseClaimWidget(int mode, int level, int startLevel, int interval, int order);

/// The sliding bar (IsSlider) or the rotating needle: `Rect` swings (the bar) or
/// turns (the needle) by itself, and the multiplier follows its angle until Stop.
class ClaimRotationUpdater : public GameBehaviour {
public:
    bool IsSlider = false;
    Engine::Ref<Engine::RectTransform> Rect;
    Engine::Ref<Engine::Label> TextClaimMoney;
    Engine::Ref<Engine::Label> TextClaimMultiplier;
    /// The swing of the bar's marker either side of the centre, and the seconds of
    /// one sweep (one side to the other for the bar, one turn for the needle).
    float SwingDegrees = 24.0f;
    float SweepSeconds = 0.8f;
    /// The bar's marker, slid along the bar with the angle (one end at -SwingDegrees,
    /// the other at +SwingDegrees, MarkerTravel either side of the centre).
    Engine::Ref<Engine::RectTransform> Marker;
    float MarkerTravel = 400.0f;
    int moneyEarned = 0;
    int multiplier = 2;
    bool isRunning = true;

    /// Freezes the widget (a second call changes nothing) and gives its multiplier.
    int Stop();
    /// Reads the angle and refreshes the multiplier and the texts.
    void Refresh();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    Engine::TweenHandle animation_;
};

/// One die: six faces, index i showing i + 1; it shuffles faces for 3 s, then shows its value.
class Dice : public GameBehaviour {
public:
    std::vector<Engine::Ref<Engine::GameObject>> Faces;

    void RollDice(int faceToReveal);
    /// Shows face `faceToReveal` (1..6), or a random one for 0 or below.
    void ChangeFace(int faceToReveal);
    /// The face shown (1..6), 0 before any.
    int ShownFace() const { return shown_; }

private:
    int shown_ = 0;
};

class Dices : public GameBehaviour {
public:
    Engine::Ref<Dice> Dice1;
    Engine::Ref<Dice> Dice2;
    /// Rolls both dice (a double six is rare) and gives their sum.
    int RollDices();
};

/// The dice board: the dice roll, then a token walks as many squares as they show.
class Monopoly : public GameBehaviour {
public:
    float MoveSpeed = 0.25f;
    float WaitingFor = 0.1f;
    Engine::Ref<Dices> DicesRef;
    Engine::Ref<Engine::Label> Text_FinalClaim;
    Engine::Ref<Engine::RectTransform> Indicator;
    /// The squares in walking order.
    std::vector<Engine::Ref<Engine::RectTransform>> IndicatorPositions;
    int currentPosition = 0;

    /// Rolls; the token starts walking 3.25 s later. Gives (multiplier, sum).
    std::pair<int, int> StartRollingDices();
    void MoveIndicator(int moveCount);
    /// The square the token stands on (-1 before it moved).
    int TokenSquare() const { return currentPosition - 1; }

private:
    void Step(int left);
};

/// A row of cards lit one after another until stopped; the lit card is the multiplier.
class RewardedCardsUI : public GameBehaviour {
public:
    Engine::Color ColorGrayedOut{0.35f, 0.38f, 0.48f, 1.0f};
    std::vector<Engine::Ref<Engine::Image>> Cards;
    float Interval = 0.25f;
    float IntervalGrayOut = 0.1f;
    float IntervalGoWhite = 0.1f;
    Engine::Ref<Engine::Label> TextClaimMoney;
    Engine::Ref<Engine::Label> TextClaimMultiplier;
    int currentIndex = 0;
    int moneyEarned = 0;

    /// Stops the lights on the lit card and gives its multiplier.
    int StopFlipping();
    int GetCarpan() const { return Claims::CardMultiplier(currentIndex); }
    void LightIndex(int index);
    void UpdateTexts();
    bool IsFlipping() const { return Engine::IsRoutineRunning(flipping_); }

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::RoutineHandle flipping_;
    Engine::TweenHandle lit_;
};

/// The level's money as the widgets should show it: the amount taken at the win
/// when the screens hold it, else what the economy answers now.
int ClaimLevelMoney();
