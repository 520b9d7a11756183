#pragma once
// The Matrix event's remaining-time label: the days, hours and minutes until the
// event's next start, counted down in real time ten seconds at a time.
#include <optional>
#include <string>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/World.h"
#include "engine/time/Routine.h"
#include "engine/ui/Graphic.h"

class RemainingTimePopupUI : public GameBehaviour {
public:
    Engine::Ref<Engine::Label> Text_RemainingTime;
    int oneDayAsSecond = 86400;

    /// The first start at or after `now`, on the weekly rhythm of the stored start:
    /// start + ceil((now - start) / 7 days) x 7 days, however many weeks have passed.
    static double NextStart(double startUnix, double nowUnix);
    /// "2D 3H 15M" in the localized words.
    static std::string TimerText(long long totalSeconds, int oneDay = 86400);
    void UpdateTimer(long long totalSeconds);

    void OnEnable() override;
    void OnDisable() override;

private:
    Engine::RoutineHandle countdown_;
};
