#pragma once
// The platform's haptic service: what a haptic request makes the device do. On
// the desktop that is a connected game controller's rumble (SDL); without one,
// nothing. The game's feedback manager decides when a request reaches it.
#include <string>

namespace Engine {

class IHapticDevice {
public:
    virtual ~IHapticDevice() = default;
    /// Rumbles at `strength` (0..1) for `seconds`.
    virtual void Rumble(float strength, double seconds) = 0;
};

/// No device: requests go nowhere.
class NoHapticDevice final : public IHapticDevice {
public:
    void Rumble(float, double) override {}
};

/// The first SDL game controller found, opened on the first request and again
/// after it was unplugged.
class ControllerRumble final : public IHapticDevice {
public:
    ControllerRumble() = default;
    ~ControllerRumble() override;
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    void Rumble(float strength, double seconds) override;
    /// A controller is open.
    bool HasController();

private:
    void* controller_ = nullptr;   // SDL_GameController
    bool initialised_ = false;
};

class HapticDevice {
public:
    /// The installed device, else the one that does nothing.
    static IHapticDevice& Get();
    static void Install(IHapticDevice* device);
    static void Remove(const IHapticDevice* device);
};

} // namespace Engine
