#pragma once
// The enemies' calls into the player: the scene's PlayerController when there
// is one, else the player's stand-in links of EnemyLinks (and of GameFlowLinks
// for its state), with which the enemy tests run without a character. With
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
