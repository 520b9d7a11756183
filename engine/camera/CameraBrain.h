#pragma once
// The brain copies the live virtual camera onto the Camera on its object (a cut,
// or a blend when one is set), and adds the shake of camera impulses. The camera
// system runs every brain once per frame after LateUpdate, having moved every
// target group first.
//
// Time: brains, blends, orbits and impulses run in game time (slow motion slows
// them) unless told to ignore the time scale.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/camera/VirtualCamera.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Systems.h"

namespace Engine {

class Camera;

enum class BlendStyle : uint8_t { Cut = 0, EaseInOut = 1, Linear = 2 };
std::span<const std::pair<BlendStyle, const char*>> BlendStyleNames();
const char* BlendStyleName(BlendStyle v);

class CameraBrain final : public Behaviour {
public:
    const char* TypeName() const override { return "CameraBrain"; }

    /// How the view goes from one live camera to the next.
    BlendStyle defaultBlendStyle = BlendStyle::Cut;
    float defaultBlendTime = 0.5f;
    bool ignoreTimeScale = false;

    /// The live virtual camera (null before the first update or when none is enabled).
    VirtualCamera* ActiveVirtualCamera() const { return live_.Get(); }
    bool IsBlending() const { return blending_; }
    /// What the camera shows now (shake included).
    const CameraState& Output() const { return output_; }
    /// One update of `deltaTime` seconds (the camera system calls this every frame).
    void ManualUpdate(float deltaTime);

    static const std::vector<CameraBrain*>& Active();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<VirtualCamera> live_;
    bool hasOutput_ = false;
    bool blending_ = false;
    float blendElapsed_ = 0.0f;
    CameraState blendFrom_;
    CameraState unshaken_;
    CameraState output_;
};

/// Shakes the cameras with an impulse: a short burst along its velocity, strongest
/// a little after it starts and gone after its duration.
class CameraImpulseSource final : public Behaviour {
public:
    const char* TypeName() const override { return "CameraImpulseSource"; }

    float amplitudeGain = 1.0f;
    float frequencyGain = 1.0f;
    /// Seconds the shake lasts.
    float duration = 0.2f;
    glm::vec3 defaultVelocity{0.0f, -1.0f, 0.0f};

    void GenerateImpulse() { GenerateImpulse(defaultVelocity); }
    void GenerateImpulse(float force) { GenerateImpulse(defaultVelocity * force); }
    void GenerateImpulse(const glm::vec3& velocity);
};

/// The impulses in flight, summed into one displacement.
class CameraImpulses {
public:
    static void Add(const glm::vec3& velocity, float duration, float frequencyGain);
    /// Displacement now.
    static glm::vec3 Displacement();
    static size_t ActiveCount();
    /// Advances impulse time (the camera system does this every frame).
    static void Advance(float deltaTime);
    /// Impulses follow real time instead of game time.
    static bool ignoreTimeScale;
    static void Clear();
};

/// Runs target groups, brains and impulses once per frame (registered on first use).
class CameraSystem final : public ISystem {
public:
    static CameraSystem& Get();
    const char* SystemName() const override { return "Cameras"; }
    void OnLateUpdate(double deltaTime) override;
    /// One frame of camera work with explicit times (tests, tools).
    void Update(float deltaTime, float unscaledDeltaTime);

private:
    CameraSystem();
};

} // namespace Engine
