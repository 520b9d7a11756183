// SimpleMove on the frame's own delta time. Kept apart from the controller so
// that code stepping the world by hand does not need the frame clock.
#include "engine/physics/CharacterController.h"
#include "engine/time/Time.h"

namespace Engine {

bool CharacterController::SimpleMove(const glm::vec3& speed) { return SimpleMove(speed, Time::deltaTime()); }

} // namespace Engine
