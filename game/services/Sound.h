#pragma once
// Sound and haptics as the gameplay asks for them: a clip set played by name
// ("HumanHit", "HumanDead", "HumanHeadShoot", "Throw", "ArrowHit"), and a haptic of
// the platform's haptic service. Neither is built yet: SilentAudio and NoHaptics
// stand in (a run is silent and still), and the sound-and-haptics issue installs
// the audio controller and the feedback manager in their place.
#include <string_view>

#include "core/util/EnumNames.h"
#include "game/Seams.h"

/// The haptic service's types, numbered as the service numbers them.
enum class HapticType : int {
    Selection = 0,
    Success = 1,
    Warning = 2,
    Failure = 3,
    LightImpact = 4,
    MediumImpact = 5,
    HeavyImpact = 6,
    RigidImpact = 7,
    SoftImpact = 8,
    None = 9,
};
TOLVAR_ENUM_NAMES(HapticType, Selection, Success, Warning, Failure, LightImpact, MediumImpact, HeavyImpact,
                  RigidImpact, SoftImpact, None)

class IAudio {
public:
    virtual ~IAudio() = default;
    /// Plays one clip of the named clip set.
    virtual void PlayClip(std::string_view clipSet) = 0;
};

class SilentAudio final : public IAudio {
public:
    void PlayClip(std::string_view) override {}
};

class IHaptics {
public:
    virtual ~IHaptics() = default;
    virtual void StartVibrating(HapticType type) = 0;
};

class NoHaptics final : public IHaptics {
public:
    void StartVibrating(HapticType) override {}
};

using Audio = Installed<IAudio, SilentAudio>;
using Haptics = Installed<IHaptics, NoHaptics>;
