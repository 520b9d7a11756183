#pragma once
// An enemy projectile, as far as the shooting scene of a checkpoint needs one:
// its distance to its aim point, whether it is still active and whether its line
// of flight meets the player's body. Flight, the hit test and the pool come with
// the enemies' fire.
#include <glm/glm.hpp>

#include "core/behaviour/GameBehaviour.h"

class Bullet : public GameBehaviour {
public:
    /// The aim line is drawn and the hit test runs (cleared 1 unit past the target).
    bool IsBulletActive = false;
    /// The line of flight meets the player's body.
    bool _isBulletTouchingPlayer = false;
    /// World point the projectile flies at.
    glm::vec3 targetPoint{0.0f};

    bool isBulletTouchingPlayer() const { return _isBulletTouchingPlayer; }
    /// Distance from the projectile to its aim point; with `tweaked` the aim point is
    /// first moved 0.3 units along the projectile's own backward axis.
    float GetDistance(bool tweaked) const;

protected:
    unsigned Passes() const override { return 0; }
};
