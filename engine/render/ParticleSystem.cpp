/*
 * Emits and moves short-lived particles for visual effects, with ready-made settings for a few of
 * them. Play resets the clock and fires the bursts due at time zero; Simulate then ages and moves
 * the living particles, drops the expired ones, and emits what bursts and the steady rate call
 * for. All emission goes through Emit, which enforces maxParticles, and EmitOne, which rolls the
 * start values. Particles live in world space: once born, they no longer follow the object.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/InstanceList.h"
#include "engine/platform/NameTables.h"
#include "engine/platform/Random.h"
#include "engine/render/RenderEffects.h"

namespace Engine {

namespace {
// Entries stand in the order they are matched to the enum values, so shapes and presets must be
// added in the same place in both.
constexpr const char* kShapes[] = {"Point", "Sphere", "Hemisphere", "Cone"};
constexpr const char* kPresets[] = {"None", "Confetti", "MuzzleFlash", "HitSparks"};
constexpr float kPi = 3.14159265358979323846f;
// Downward pull at a gravityModifier of 1; Confetti's 0.35 makes it about 3.4.
constexpr float kGravity = 9.81f;

// The two ends may come in either order, and equal ends return the value without drawing a random
// number.
float Between(glm::vec2 r) { return r.x == r.y ? r.x : EngineRandom().Range(std::min(r.x, r.y), std::max(r.x, r.y)); }

// Even spread over the sphere: equal slices of height hold equal area, so a uniform z with a
// uniform angle does not crowd the poles. For z = 0.6 the ring's radius is 0.8. The max guards the
// root against rounding below zero.
glm::vec3 RandomUnit() {
    RandomSource& rnd = EngineRandom();
    float z = rnd.Range(-1.0f, 1.0f);
    float a = rnd.Range(0.0f, 2 * kPi);
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}
} // namespace

const char* ParticleShapeName(ParticleShape s) { return NameIn(kShapes, s); }
bool ParticleShapeFromName(std::string_view name, ParticleShape& out) { return ValueIn(kShapes, name, out); }

const char* ParticlePresetName(ParticlePreset p) { return NameIn(kPresets, p); }
bool ParticlePresetFromName(std::string_view name, ParticlePreset& out) {
    return ValueIn(kPresets, name, out);
}

// A preset overwrites the emission fields, so it has to be applied before Play reads the bursts.
// None keeps the values already set.
void ParticleSystem::Awake() {
    switch (preset) {
    case ParticlePreset::None: break;
    case ParticlePreset::Confetti: ParticlePresets::Confetti(*this); break;
    case ParticlePreset::MuzzleFlash: ParticlePresets::MuzzleFlash(*this); break;
    case ParticlePreset::HitSparks: ParticlePresets::HitSparks(*this); break;
    }
}

ParticleSystem::ParticleSystem() {
    InstanceList<ParticleSystem>::Add(this);
    RenderEffects::Get();   // makes sure the effects pass runs
}
ParticleSystem::~ParticleSystem() { InstanceList<ParticleSystem>::Remove(this); }

void ParticleSystem::OnEnable() {
    // Runs on each enable, so switching the object off and on starts the effect again.
    if (playOnAwake) Play();
}

// Particles from an earlier run stay alive; only the clock and the emission debt start over.
void ParticleSystem::Play() {
    playing_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
    // Bursts at time zero go out at once, so an effect spawned this frame shows this frame.
    for (const ParticleBurst& b : bursts)
        if (b.time <= 0) Emit(b.count);
}

// Without clear, the living particles play out, because Simulate moves them before it checks
// playing_.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // Once the cap is reached the rest of the count is dropped, not saved for later.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
    RandomSource& rnd = EngineRandom();
    Transform* t = transform();
    glm::vec3 dir;
    switch (shape) {
    case ParticleShape::Point:
    // No turn by the object's rotation is needed, as an even sphere looks the same from any side.
    case ParticleShape::Sphere: dir = RandomUnit(); break;
    case ParticleShape::Hemisphere: {
        dir = RandomUnit();
        // Folds the lower half up, so the hemisphere opens along the object's local Y, while the
        // cone opens along its local Z.
        dir.y = std::abs(dir.y);
        dir = t->TransformDirection(dir);
        break;
    }
    case ParticleShape::Cone: {
        float half = std::clamp(shapeAngle, 0.0f, 90.0f) * kPi / 180.0f;
        // Uniform over the cap of the cone.
        float cosA = rnd.Range(std::cos(half), 1.0f);
        float sinA = std::sqrt(std::max(0.0f, 1.0f - cosA * cosA));
        float phi = rnd.Range(0.0f, 2 * kPi);
        dir = t->TransformDirection(glm::vec3(sinA * std::cos(phi), sinA * std::sin(phi), cosA));
        break;
    }
    }
    Particle p;
    // The offset runs along the flight direction, so particles start spread out and move straight
    // away from the centre.
    p.position = t->position() + (shapeRadius > 0 ? dir * rnd.Range(0.0f, shapeRadius) : glm::vec3(0.0f));
    p.velocity = dir * Between(startSpeed);
    p.startSize = p.size = Between(startSize);
    p.startColor = p.color = startColors.empty() ? Color::White()
                                                 : startColors[static_cast<size_t>(rnd.Range(0, static_cast<int>(startColors.size())))];
    // The floor keeps the division by lifetime in Simulate finite.
    p.lifetime = std::max(0.01f, Between(startLifetime));
    particles_.push_back(p);
}

void ParticleSystem::Simulate(double deltaTime) {
    float dt = static_cast<float>(deltaTime);
    if (dt > 0) {
        for (Particle& p : particles_) {
            p.age += dt;
            p.velocity.y -= kGravity * gravityModifier * dt;
            // Without the floor, a drag times dt above 1 would turn the velocity around. Drag 1.2
            // over 0.05 s keeps 94 percent.
            if (drag > 0) p.velocity *= std::max(0.0f, 1.0f - drag * dt);
            p.position += p.velocity * dt;
            float k = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            // Computed from the start size each time, so steps do not compound. With endSizeScale
            // 0.3, half a lifetime gives 0.65 of the start size; alpha fades the same way.
            p.size = p.startSize * (1.0f + (endSizeScale - 1.0f) * k);
            p.color = p.startColor;
            p.color.a = p.startColor.a * (1.0f + (endAlpha - 1.0f) * k);
        }
        particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                         particles_.end());
    }
    if (!playing_ || dt <= 0) return;
    double before = cycleTime_;
    cycleTime_ += deltaTime;
    for (const ParticleBurst& b : bursts)
        if (b.time > before && b.time <= cycleTime_) Emit(b.count);
    if (rateOverTime > 0) {
        // Fractions carry over: a debt of 1.5 emits one particle and keeps 0.5. The debt is paid
        // even when Emit hits the cap, so no backlog builds up.
        emitDebt_ += rateOverTime * deltaTime;
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= n;
        Emit(n);
    }
    if (cycleTime_ >= duration) {
        if (looping) {
            // With duration 2, a clock at 2.1 wraps to 0.1, and bursts due up to 0.1 go out now
            // because the next window starts after it. The small minimum avoids dividing by zero.
            cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-6));
            for (const ParticleBurst& b : bursts)
                if (b.time <= 0 || b.time <= cycleTime_) Emit(b.count);
        } else {
            // Only emission ends; the particles already out live on.
            playing_ = false;
        }
    }
}

namespace ParticlePresets {

// Two bursts give 180 pieces, well under the cap of 400, and low gravity with high drag lets them
// drift down.
void Confetti(ParticleSystem& ps) {
    ps.duration = 3.0;
    ps.looping = false;
    ps.shape = ParticleShape::Cone;
    ps.shapeAngle = 35.0f;
    ps.shapeRadius = 0.3f;
    ps.startSpeed = {6.0f, 11.0f};
    ps.startLifetime = {2.0f, 3.5f};
    ps.startSize = {0.06f, 0.12f};
    ps.startColors = {{0.95f, 0.26f, 0.21f, 1}, {1.0f, 0.76f, 0.03f, 1}, {0.3f, 0.69f, 0.31f, 1},
                      {0.13f, 0.59f, 0.95f, 1}, {0.61f, 0.15f, 0.69f, 1}, {1, 1, 1, 1}};
    ps.gravityModifier = 0.35f;
    ps.drag = 1.2f;
    ps.rateOverTime = 0.0f;
    ps.bursts = {{0.0, 120}, {0.25, 60}};
    ps.endSizeScale = 1.0f;
    ps.endAlpha = 0.0f;
    ps.maxParticles = 400;
}

// With no radius, all particles start at the object's own position. They can outlast the 0.08 s
// duration slightly.
void MuzzleFlash(ParticleSystem& ps) {
    ps.duration = 0.08;
    ps.looping = false;
    ps.shape = ParticleShape::Cone;
    ps.shapeAngle = 12.0f;
    ps.shapeRadius = 0.0f;
    ps.startSpeed = {4.0f, 8.0f};
    ps.startLifetime = {0.05f, 0.09f};
    ps.startSize = {0.12f, 0.25f};
    ps.startColors = {{1.0f, 0.85f, 0.4f, 1}, {1.0f, 0.6f, 0.15f, 1}, {1, 1, 0.85f, 1}};
    ps.gravityModifier = 0.0f;
    ps.drag = 0.0f;
    ps.rateOverTime = 0.0f;
    ps.bursts = {{0.0, 14}};
    ps.endSizeScale = 0.3f;
    ps.endAlpha = 0.0f;
    ps.maxParticles = 40;
}

// Sparks fly out around the object's local Y under full gravity. Radius and drag are not set here
// and stay as the component has them.
void HitSparks(ParticleSystem& ps) {
    ps.duration = 0.2;
    ps.looping = false;
    ps.shape = ParticleShape::Hemisphere;
    ps.startSpeed = {2.0f, 5.0f};
    ps.startLifetime = {0.15f, 0.35f};
    ps.startSize = {0.03f, 0.06f};
    ps.startColors = {{1.0f, 0.9f, 0.6f, 1}, {1.0f, 0.7f, 0.3f, 1}};
    ps.gravityModifier = 1.0f;
    ps.rateOverTime = 0.0f;
    ps.bursts = {{0.0, 16}};
    ps.endSizeScale = 0.5f;
    ps.endAlpha = 0.0f;
    ps.maxParticles = 40;
}

} // namespace ParticlePresets

} // namespace Engine
