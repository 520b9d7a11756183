#pragma once
// Easing curves: the usual in / out / in-out families over t in 0..1. Every
// curve starts at 0 and ends at 1; back and elastic overshoot on the way.
#include <limits>
#include <string_view>

namespace Engine {

enum class Ease {
    Unset,   // take the manager's default (out-quad)
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// The value name ("OutQuad"); templates and remote data store eases by name.
const char* EaseName(Ease ease);
/// Looks an ease up by its name; false for an unknown name.
bool EaseFromName(std::string_view name, Ease& out);

/// Default overshoot of the back curves.
inline constexpr float kDefaultOvershoot = 1.70158f;

/// Stands for "the curve's own default" in the parameters below.
inline constexpr float kEaseDefault = std::numeric_limits<float>::quiet_NaN();

/// The curve at t (clamped to 0..1). `overshootOrAmplitude` is the overshoot of
/// the back curves (default 1.70158) and the amplitude of the elastic ones
/// (default 1; values below 1 count as 1); `period` is the elastic period
/// (0 picks 0.3, or 0.45 for in-out).
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude = kEaseDefault, float period = 0.0f);

} // namespace Engine
