/*
 * Passes rumble requests to whichever device is installed, or to one that does nothing.
 * ControllerRumble starts SDL's controller subsystem on the first request and looks for a usable
 * pad again whenever it holds none that is attached.
 */
#include "engine/platform/HapticDevice.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

namespace Engine {

namespace {
// Not owned: whoever installs a device must remove it before destroying it.
IHapticDevice* gInstalled = nullptr;
}

IHapticDevice& HapticDevice::Get() {
    static NoHapticDevice none;
    return gInstalled ? *gInstalled : none;
}

void HapticDevice::Install(IHapticDevice* device) { gInstalled = device; }

void HapticDevice::Remove(const IHapticDevice* device) {
    // A device that has since been replaced does not uninstall its successor.
    if (gInstalled == device) gInstalled = nullptr;
}

ControllerRumble::~ControllerRumble() {
    // The window's SDL_Quit may have closed (and freed) the controller already.
    if (!initialised_ || !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool ControllerRumble::HasController() {
    if (!initialised_) {
        // A failed start leaves the flag unset, so the next request tries again.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
        initialised_ = true;
    }
    auto* pad = static_cast<SDL_GameController*>(controller_);
    if (pad && SDL_GameControllerGetAttached(pad)) return true;
    // An unplugged pad still holds its handle, which must be closed before another is opened.
    if (pad) SDL_GameControllerClose(pad);
    controller_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_IsGameController(i)) {
            controller_ = SDL_GameControllerOpen(i);
            if (controller_) break;
        }
    return controller_ != nullptr;
}

void ControllerRumble::Rumble(float strength, double seconds) {
    if (!HasController()) return;
    // Strength 0.5 gives 32768 for the low motor and 16384 for the high one.
    const auto level = static_cast<Uint16>(std::lround(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF));
    const auto ms = static_cast<Uint32>(std::lround(std::clamp(seconds, 0.0, 10.0) * 1000.0));
    // The low-frequency motor carries the heavy part of a hit, the high one the sharp part.
    SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), level, static_cast<Uint16>(level / 2), ms);
}

} // namespace Engine
