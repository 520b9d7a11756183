#pragma once
// The haptic types of the platform's haptic service, numbered as the service
// numbers them. The audio controller (AudioController.h) plays the game's sounds
// and asks the feedback manager (FeedbackManager.h) for these.
#include "core/util/EnumNames.h"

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
