#pragma once
// Simple particle effects as data: bursts and steady emission of points with a
// speed, size, colour and lifetime, falling with gravity and fading out. The
// effects pass moves them in game time, so they slow down with the game.
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"

namespace Engine {

enum class ParticleShape { Point, Sphere, Hemisphere, Cone };
const char* ParticleShapeName(ParticleShape s);
bool ParticleShapeFromName(std::string_view name, ParticleShape& out);

/// Stock effects a template can name instead of listing every setting.
enum class ParticlePreset { None, Confetti, MuzzleFlash, HitSparks };
const char* ParticlePresetName(ParticlePreset p);
bool ParticlePresetFromName(std::string_view name, ParticlePreset& out);

struct ParticleBurst {
    double time = 0;   // seconds into the cycle
    int count = 10;
};

struct Particle {
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
    float startSize = 0.1f;
    float size = 0.1f;
    Color startColor;
    Color color;
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem final : public Behaviour {
public:
    ParticleSystem();
    ~ParticleSystem() override;
    const char* TypeName() const override { return "ParticleSystem"; }

    /// Seconds per cycle; a looping system starts the next cycle at the end.
    double duration = 1.0;
    bool looping = false;
    /// Starts playing whenever its object becomes active (so a pooled effect
    /// plays on every spawn).
    bool playOnAwake = true;
    glm::vec2 startLifetime{1.0f, 1.0f};   // each particle: a value between the two
    glm::vec2 startSpeed{5.0f, 5.0f};
    glm::vec2 startSize{0.1f, 0.1f};
    /// Each particle takes one at random.
    std::vector<Color> startColors{Color::White()};
    /// Times the world's gravity (9.81 down).
    float gravityModifier = 0.0f;
    /// Speed lost per second, as a fraction.
    float drag = 0.0f;
    ParticleShape shape = ParticleShape::Cone;
    /// Cone half angle in degrees (along the object's forward).
    float shapeAngle = 25.0f;
    /// Particles start this far (at most) from the object.
    float shapeRadius = 0.0f;
    float rateOverTime = 0.0f;
    std::vector<ParticleBurst> bursts;
    int maxParticles = 500;
    /// At the end of its life a particle is this much of its size, and of its alpha.
    float endSizeScale = 1.0f;
    float endAlpha = 0.0f;
    /// When set, the preset's settings replace the ones above as the system wakes.
    ParticlePreset preset = ParticlePreset::None;

    void Play();
    /// Stops emitting; living particles play out unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    /// Adds particles now, playing or not.
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    /// Playing or with particles still alive.
    bool HasParticles() const { return !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }

    /// Moves the particles on and emits (the effects pass calls this).
    void Simulate(double deltaTime);

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void EmitOne();
    std::vector<Particle> particles_;
    bool playing_ = false;
    double cycleTime_ = 0;
    double emitDebt_ = 0;
};

/// Settings for the game's stock effects.
namespace ParticlePresets {
/// A one-off burst of coloured paper that flutters down (level won).
void Confetti(ParticleSystem& ps);
/// A short hot flash out of a muzzle, along the object's forward.
void MuzzleFlash(ParticleSystem& ps);
/// Sparks where a bullet hits.
void HitSparks(ParticleSystem& ps);
} // namespace ParticlePresets

} // namespace Engine
