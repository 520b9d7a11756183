#pragma once
// What the bot plans when shooting: where to put the aim marker. It picks a
// point on a living enemy of the checkpoint that a ray from the camera reaches
// before anything else — its head if it can, never through a hostage — and,
// among those, the nearest to the marker. An explosive barrel that a shot reaches
// and that would take down two enemies or more comes first. A gun whose shots
// fly (an arrow, a bolt) is aimed along its muzzle's line instead of the camera's.
#include <optional>

#include <glm/glm.hpp>

class Enemy;

namespace Evade {

struct AimPoint {
    Enemy* enemy = nullptr;
    glm::vec2 screen{0.0f};
    bool head = false;
};

/// What a shot through a screen point would hit first.
enum class ShotHit { hostage = -1, nothing = 0, head = 1, body = 2 };

/// What a shot through this screen point would hit first: the head or body of
/// `enemy` (any other enemy counts as nothing), or a hostage.
ShotHit ShotThrough(glm::vec2 screen, const Enemy* enemy);
/// Enemies of the checkpoint a barrel must reach to be worth its shot.
inline constexpr int kBarrelWorthEnemies = 2;
/// The middle of an explosive barrel worth shooting that a shot reaches, if any.
std::optional<AimPoint> ChooseBarrel();
/// The point to aim at from this marker position; none when no shot reaches an enemy safely.
std::optional<AimPoint> ChooseAim(glm::vec2 marker);

} // namespace Evade
