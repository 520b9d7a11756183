#pragma once
// Haptic requests, rate-limited per type: the first request of a type opens a
// 25-second window (logged "VIBRATION STARTED : " and the type) and plays one
// haptic of the type on the platform's haptic service; requests of that type
// inside the window are ignored; when it closes, "VIBRATION STOPPED : " and the
// type. Types are independent. Nothing creates a manager: with none in the
// scene, requests go nowhere.
#include <map>

#include "core/behaviour/GameBehaviour.h"
#include "engine/time/Scheduler.h"
#include "game/services/Sound.h"

/// The manager's base: one haptic, only with vibration on.
class BaseFeedbackManager : public GameBehaviour {
public:
    /// Plays one haptic of the type on the device when vibration is on.
    void VibrateIfOn(HapticType hapticType);
};

class FeedbackManager : public BaseFeedbackManager {
public:
    /// Seconds between the window's ticks (the ticks themselves ask nothing of the device).
    float VibrationInterval = 0.025f;
    /// Real seconds a type stays closed to new requests.
    static constexpr double kWindowSeconds = 25.0;

    /// The manager found in the scene, or null.
    static FeedbackManager* Instance();

    /// Opens the type's window (see above) when vibration is on and none is open.
    void StartVibrating(HapticType type);
    /// Closes the type's window.
    void StopVibrating(HapticType type);
    /// Plays one haptic of the type on the device, whatever the setting.
    static void Vibrate(HapticType hapticType);
    bool IsVibrating(HapticType type) const { return handles_.count(type) != 0; }

    void OnDisable() override;

private:
    std::map<HapticType, Engine::TimerHandle> handles_;
};
