/*
 * Shows the time left until a start date that repeats weekly. Enabling reads the stored date,
 * rolls it forward to the next start, writes the text at once and starts a countdown that rewrites
 * it. The target is worked out only on enable, and disabling stops the countdown.
 */
#include "game/meta/events/RemainingTimePopupUI.h"

#include <cmath>

#include "engine/platform/Clock.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/persistence/DateText.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/LocalizationController.h"

EVADE_REGISTER_COMPONENT(RemainingTimePopupUI, "RemainingTimePopupUI",
    field(&RemainingTimePopupUI::Text_RemainingTime, "Text_RemainingTime"))

double RemainingTimePopupUI::NextStart(double startUnix, double nowUnix) {
    constexpr double kWeek = 7 * 86400.0;
    if (startUnix >= nowUnix) return startUnix;
    // Rounds up to whole weeks: a start 8 days ago gives 2 weeks, so 6 days remain. Exactly 7 days
    // ago gives now.
    return startUnix + std::ceil((nowUnix - startUnix) / kWeek) * kWeek;
}

std::string RemainingTimePopupUI::TimerText(long long totalSeconds, int oneDay) {
    if (totalSeconds < 0) totalSeconds = 0;
    const long long day = oneDay > 0 ? oneDay : 86400;
    const long long days = totalSeconds / day, rest = totalSeconds % day;
    // With 86400-second days, 93784 seconds gives 1 day, 2 hours and 3 minutes; leftover seconds
    // are dropped.
    return std::to_string(days) + LocalizationController::DAY() + " " + std::to_string(rest / 3600) +
           LocalizationController::HOUR() + " " + std::to_string(rest % 3600 / 60) +
           LocalizationController::GetTranslation("M");
}

void RemainingTimePopupUI::UpdateTimer(long long totalSeconds) {
    if (Engine::Label* l = Text_RemainingTime.Get()) l->text = TimerText(totalSeconds, oneDayAsSecond);
}

void RemainingTimePopupUI::OnEnable() {
    const auto start = DateText::Parse(Tolvar::Utils::UserPrefs::GetMatrixModeStartDate());
    // An unparsable date leaves the label as it was, with no countdown.
    if (!start) return;
    const double now = Engine::WallClock().UnixSeconds();
    const long long total = static_cast<long long>(NextStart(Engine::FromDateTime(*start), now) - now);
    UpdateTimer(total);
    Engine::Ref<RemainingTimePopupUI> self(this);
    // The cap keeps the cast within int range.
    countdown_ = CountdownRealtime(static_cast<int>(std::min<long long>(total, 1LL << 30)), 10,
                                   [self](int left) {
                                       if (RemainingTimePopupUI* p = self.Get()) p->UpdateTimer(left);
                                   },
                                   {});
}

void RemainingTimePopupUI::OnDisable() {
    if (countdown_) Engine::StopRoutine(countdown_);
    countdown_ = {};
}
