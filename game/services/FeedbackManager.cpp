/*
 * Turns haptic types into rumbles of the device and limits how often each type is felt.
 * StartVibrating rumbles once and opens a window for that type, during which further requests of
 * it are dropped. StopVibrating closes the window, normally from the scheduled call. The static
 * Vibrate goes to the device directly, with no window and no look at the setting.
 */
#include "game/services/FeedbackManager.h"

#include "core/behaviour/Singleton.h"
#include "core/util/Log.h"
#include "engine/core/World.h"
#include "engine/platform/HapticDevice.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(FeedbackManager, "FeedbackManager",
    field(&FeedbackManager::VibrationInterval, "VibrationInterval"))

namespace {

struct Strength {
    float level;
    double seconds;
};

/// What each type feels like on a controller: the impacts by weight, the
/// notifications as a longer buzz.
Strength StrengthOf(HapticType type) {
    switch (type) {
        case HapticType::Selection: return {0.15f, 0.03};
        case HapticType::Success: return {0.5f, 0.25};
        case HapticType::Warning: return {0.6f, 0.2};
        case HapticType::Failure: return {0.8f, 0.4};
        case HapticType::LightImpact: return {0.25f, 0.05};
        case HapticType::MediumImpact: return {0.5f, 0.08};
        case HapticType::HeavyImpact: return {0.9f, 0.12};
        case HapticType::RigidImpact: return {0.7f, 0.04};
        case HapticType::SoftImpact: return {0.3f, 0.07};
        case HapticType::None: break;
    }
    // Zero seconds marks a type with nothing to feel, which Vibrate uses to leave the device
    // alone.
    return {0.0f, 0.0};
}

} // namespace

// This path checks the setting but opens no window, so repeated calls each reach the device.
void BaseFeedbackManager::VibrateIfOn(HapticType hapticType) {
    if (UserPrefs::GetVibration()) FeedbackManager::Vibrate(hapticType);
}

FeedbackManager* FeedbackManager::Instance() { return Tolvar::Core::Singleton<FeedbackManager>::Instance(); }

void FeedbackManager::Vibrate(HapticType hapticType) {
    const Strength s = StrengthOf(hapticType);
    if (s.seconds > 0.0) Engine::HapticDevice::Get().Rumble(s.level, s.seconds);
}

void FeedbackManager::StartVibrating(HapticType type) {
    // An entry in the map means the type's window is open. Other types have their own entries, so
    // a light impact does not hold back a heavy one.
    if (!UserPrefs::GetVibration() || handles_.count(type)) return;
    Engine::CallOptions options;
    options.owner = this;
    // Unscaled time keeps the window's real length when game time is slowed or paused.
    options.timeMode = Engine::TimeMode::Unscaled;
    handles_[type] = Engine::Scheduler::Get().CallAfter(kWindowSeconds, [this, type] { StopVibrating(type); }, options);
    Log::InfoBold(std::string("VIBRATION STARTED : ").append(Tolvar::Core::EnumName(type)));
    // The request that opens the window is the one the player feels.
    Vibrate(type);
}

void FeedbackManager::StopVibrating(HapticType type) {
    auto it = handles_.find(type);
    // Closing a window that is not open is harmless.
    if (it == handles_.end()) return;
    Engine::Scheduler::Get().Cancel(it->second);
    handles_.erase(it);
    Log::InfoBold(std::string("VIBRATION STOPPED : ").append(Tolvar::Core::EnumName(type)));
}

void FeedbackManager::OnDisable() {
    // The scheduled calls hold a pointer to this object, so they are cancelled here. Clearing the
    // map also lets every type vibrate again after the manager is enabled.
    for (auto& [_, handle] : handles_) Engine::Scheduler::Get().Cancel(handle);
    handles_.clear();
}
