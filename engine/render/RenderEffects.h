#pragma once
// The frame's effects pass: particles move and trails take their points after
// late update, in game time.
#include "engine/core/Systems.h"

namespace Engine {

class RenderEffects final : public ISystem {
public:
    /// Registers itself with the frame loop's systems on first use.
    static RenderEffects& Get();
    const char* SystemName() const override { return "RenderEffects"; }
    void OnLateUpdate(double deltaTime) override { Advance(deltaTime); }
    /// Moves every live particle system and trail on (tests call this directly).
    void Advance(double deltaTime);

private:
    RenderEffects() = default;
};

} // namespace Engine
