#pragma once
// The enemies' calls into the player, through IEnemyTarget (its state through the
// level flow's IFlowPlayer): the scene's PlayerController implements both, and the
// enemy tests put a small stand-in in the scene to run without a character. With
// neither, nothing happens: no position, not protected, no hat.
#include <functional>
#include <optional>

#include <glm/glm.hpp>

#include "game/GameStates.h"
#include "game/GameTypes.h"

namespace Engine {
class Rigidbody;
}
class Hat;

class IEnemyTarget {
public:
    virtual ~IEnemyTarget() = default;
    /// Where the player stands; nothing while it has no place.
    virtual std::optional<glm::vec3> TargetPosition() const = 0;
    virtual bool IsPlayerProtected() const = 0;
    virtual bool OnBeam() const = 0;
    /// An enemy projectile hit the body part with this rigid body.
    virtual void SetPlayerDead(Engine::Rigidbody* part) = 0;
    /// The hat the player wears; null without one.
    virtual Hat* PlayerHat() const = 0;
    virtual void SubscribeState(std::function<void()> callback, const void* owner) = 0;
    virtual void UnsubscribeState(const void* owner) = 0;
};

namespace EnemyPlayer {

std::optional<PlayerState> State();
std::optional<glm::vec3> Position();
bool IsProtected();
bool OnBeam();
/// An enemy projectile hit this body part.
void SetPlayerDead(Engine::Rigidbody* part);
/// The world point of a body part that enemies aim at (random: a part drawn
/// uniformly, None standing for the spine): the body controller's answer, else
/// the bone of the player's rig. Nothing without either.
std::optional<glm::vec3> BodyPartPosition(BodyEffectors part, bool random);
/// The hat the player wears; null without one.
Hat* PlayerHat();
/// Calls `callback` at every change of the player's state until Unsubscribe(owner).
void SubscribeState(std::function<void()> callback, const void* owner);
void UnsubscribeState(const void* owner);

} // namespace EnemyPlayer
