/*
 * Once a frame, moves the impulse clock on, updates the target groups, then has the enabled brains
 * copy the live virtual camera onto the Camera beside them. A brain asks for the live camera, lets
 * it compute its state, mixes that with the last view while a blend runs, and adds the summed
 * impulse displacement at the end. The brain list and the impulses are program-wide state.
 * Enabling a brain or adding an impulse also creates the camera system that drives both.
 */
#include "engine/camera/CameraBrain.h"

#include <algorithm>
#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Finite.h"
#include "engine/core/GameObject.h"
#include "engine/platform/NameTables.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"

namespace Engine {

namespace {

constexpr std::pair<BlendStyle, const char*> kBlendStyles[] = {
    {BlendStyle::Cut, "Cut"},
    {BlendStyle::EaseInOut, "EaseInOut"},
    {BlendStyle::Linear, "Linear"},
};

std::vector<CameraBrain*>& Brains() {
    static std::vector<CameraBrain*> list;
    return list;
}

// A velocity of 1 shakes the camera by up to 5 cm, at 15 swings a second.
constexpr float kImpulseUnitsPerVelocity = 0.05f;
constexpr float kImpulseFrequency = 15.0f;

struct Impulse {
    // Reading of the impulse clock when the impulse was added; a double, so that summing many
    // small steps keeps its precision.
    double start;
    float duration;
    glm::vec3 velocity;
    float frequency;
};

struct ImpulseState {
    double now = 0.0;
    std::vector<Impulse> active;
};
ImpulseState& Impulses() {
    static ImpulseState s;
    return s;
}

} // namespace

std::span<const std::pair<BlendStyle, const char*>> BlendStyleNames() { return kBlendStyles; }
const char* BlendStyleName(BlendStyle v) { return NameIn(kBlendStyles, v); }

EVADE_REGISTER_COMPONENT(CameraBrain, "CameraBrain",
                         field(&CameraBrain::defaultBlendStyle, "defaultBlendStyle", BlendStyleNames()),
                         field(&CameraBrain::defaultBlendTime, "defaultBlendTime"),
                         field(&CameraBrain::ignoreTimeScale, "ignoreTimeScale"))

EVADE_REGISTER_COMPONENT(CameraImpulseSource, "CameraImpulseSource",
                         field(&CameraImpulseSource::amplitudeGain, "amplitudeGain"),
                         field(&CameraImpulseSource::frequencyGain, "frequencyGain"),
                         field(&CameraImpulseSource::duration, "duration"),
                         field(&CameraImpulseSource::defaultVelocity, "defaultVelocity"))

// --- Brain -------------------------------------------------------------------------------------

void CameraBrain::OnEnable() {
    auto& list = Brains();
    // A brain listed twice would be updated twice a frame and run its blends at double speed.
    if (std::find(list.begin(), list.end(), this) == list.end()) list.push_back(this);
    // Called for its side effect: the first call creates and registers the system that calls
    // ManualUpdate.
    CameraSystem::Get();
}

void CameraBrain::OnDisable() {
    auto& list = Brains();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

const std::vector<CameraBrain*>& CameraBrain::Active() { return Brains(); }

void CameraBrain::ManualUpdate(float dt) {
    Camera* camera = GetComponent<Camera>();
    if (!camera) return;
    // The negated comparison also catches NaN. A bad step counts as zero, so the camera is still
    // placed this frame.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) dt = 0.0f;
    VirtualCamera* live = VirtualCamera::PickLive();
    if (live != live_.Get()) {
        // A blend needs a camera on both ends and a view already shown; otherwise the change is a
        // cut.
        blending_ = live_.Get() && live && hasOutput_ && defaultBlendStyle != BlendStyle::Cut && defaultBlendTime > 0.0f &&
                    !live->cutIn;
        // The blend starts from the view last reached, even halfway through another blend, and
        // without shake, which would otherwise be frozen into it.
        blendFrom_ = unshaken_;
        blendElapsed_ = 0.0f;
        live_ = live;
        if (live) live->InvalidateState();
    }
    if (!live) return;   // nothing to show: the camera stays where it is

    live->UpdateCameraState(dt);
    CameraState out = live->State();
    if (blending_) {
        blendElapsed_ += dt;
        float u = std::min(1.0f, blendElapsed_ / defaultBlendTime);
        // At 0.125 s of a 0.5 s blend u is 0.25: Linear uses 0.25, EaseInOut 0.0625 * 2.5 = 0.156.
        // The far end is this frame's live state, so the blend follows a moving camera.
        float w = defaultBlendStyle == BlendStyle::EaseInOut ? u * u * (3.0f - 2.0f * u) : u;
        out = Lerp(blendFrom_, out, w);
        if (u >= 1.0f) blending_ = false;
    }
    unshaken_ = out;
    out.position += CameraImpulses::Displacement();
    camera->transform()->SetPositionAndRotation(out.position, out.rotation);
    camera->SetFieldOfView(out.fieldOfView);
    camera->SetNearClipPlane(out.nearClipPlane);
    camera->SetFarClipPlane(out.farClipPlane);
    output_ = out;
    hasOutput_ = true;
}

// --- Impulses ------------------------------------------------------------------------------------

bool CameraImpulses::ignoreTimeScale = false;

void CameraImpulseSource::GenerateImpulse(const glm::vec3& velocity) {
    CameraImpulses::Add(velocity * amplitudeGain, duration, frequencyGain);
}

void CameraImpulses::Add(const glm::vec3& velocity, float duration, float frequencyGain) {
    bool finite = IsFinite(velocity) && std::isfinite(duration) && std::isfinite(frequencyGain);
    if (!finite || !(duration > 0.0f)) return;
    Impulses().active.push_back(Impulse{Impulses().now, duration, velocity, kImpulseFrequency * frequencyGain});
    CameraSystem::Get();
}

// With velocity (0, -1, 0), duration 0.2 and 15 swings a second, at t = 0.04 the envelope is 1 and
// the swing cos(216°) = -0.81, so y moves by about +0.04.
glm::vec3 CameraImpulses::Displacement() {
    glm::vec3 sum(0.0f);
    const ImpulseState& s = Impulses();
    for (const Impulse& i : s.active) {
        float t = static_cast<float>(s.now - i.start);
        if (t < 0.0f || t > i.duration) continue;
        float u = t / i.duration;
        // A quick rise over the first fifth, then a fall to nothing at the end.
        float attack = std::min(1.0f, u / 0.2f);
        float fall = u <= 0.2f ? 1.0f : (1.0f - (u - 0.2f) / 0.8f);
        // Squaring the fall makes the shake die away early: at u = 0.6 fall is 0.5 but the
        // envelope 0.25.
        float envelope = attack * fall * fall;
        float swing = std::sin(2.0f * 3.14159265f * i.frequency * t + 1.5707963f);
        sum += i.velocity * (kImpulseUnitsPerVelocity * envelope * swing);
    }
    return sum;
}

size_t CameraImpulses::ActiveCount() { return Impulses().active.size(); }

void CameraImpulses::Advance(float dt) {
    ImpulseState& s = Impulses();
    if (dt > 0.0f && std::isfinite(dt)) s.now += dt;
    s.active.erase(std::remove_if(s.active.begin(), s.active.end(),
                                  [&](const Impulse& i) { return s.now - i.start > i.duration; }),
                   s.active.end());
}

void CameraImpulses::Clear() {
    // The list must go along with the clock: impulses kept past a reset would start in the future
    // and stay silent until the clock caught up.
    Impulses().active.clear();
    Impulses().now = 0.0;
}

// --- System ----------------------------------------------------------------------------------------

CameraSystem& CameraSystem::Get() {
    static CameraSystem* system = new CameraSystem();   // the systems registry keeps a pointer
    return *system;
}

CameraSystem::CameraSystem() { Systems::Register(this, 100); }

void CameraSystem::OnLateUpdate(double deltaTime) {
    Update(static_cast<float>(deltaTime), static_cast<float>(Time::unscaledDeltaTime()));
}

void CameraSystem::Update(float dt, float unscaledDt) {
    // Done here, once a frame and before the brains, so several brains share one shake at the same
    // moment.
    CameraImpulses::Advance(CameraImpulses::ignoreTimeScale ? unscaledDt : dt);
    // Groups first: the cameras aim at where the groups are this frame.
    auto groups = CameraTargetGroup::Active();
    // Plain auto copied the list, so a component enabled or disabled during an update can't upset
    // the loop. The brains below are copied for the same reason.
    for (CameraTargetGroup* g : groups)
        if (!g->IsDestroyed()) g->DoUpdate();
    auto brains = CameraBrain::Active();
    for (CameraBrain* b : brains)
        if (!b->IsDestroyed()) b->ManualUpdate(b->ignoreTimeScale ? unscaledDt : dt);
}

} // namespace Engine
