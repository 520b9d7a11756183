#pragma once
// Ready-made tweens. Each one targets the object it animates, so it dies quietly
// with that object and Kill(target) stops it. Durations are in seconds.
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Color.h"
#include "engine/tween/Tween.h"

namespace Engine {

class Transform;

namespace Tweens {

// --- Any value through a getter and a setter ------------------------------------------
TweenHandle To(std::function<float()> get, std::function<void(float)> set, float end, double duration);
TweenHandle To(std::function<double()> get, std::function<void(double)> set, double end, double duration);
TweenHandle To(std::function<glm::vec2()> get, std::function<void(const glm::vec2&)> set, glm::vec2 end, double duration);
TweenHandle To(std::function<glm::vec3()> get, std::function<void(const glm::vec3&)> set, glm::vec3 end, double duration);
TweenHandle To(std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set, glm::vec4 end, double duration);
TweenHandle To(std::function<Color()> get, std::function<void(const Color&)> set, Color end, double duration);
/// A float from `from` to `to`, handed to `onValue` every frame (no getter needed).
TweenHandle Float(float from, float to, double duration, std::function<void(float)> onValue);

/// Calls `callback` after `delay` seconds (real seconds when `unscaled`).
TweenHandle DelayedCall(double delay, std::function<void()> callback, bool unscaled = false);
/// An empty sequence to Append / Join / Insert into.
TweenHandle Sequence();

// --- Transforms ------------------------------------------------------------------------
TweenHandle Move(Transform* t, glm::vec3 to, double duration);
TweenHandle MoveX(Transform* t, float to, double duration);
TweenHandle MoveY(Transform* t, float to, double duration);
TweenHandle MoveZ(Transform* t, float to, double duration);
TweenHandle LocalMove(Transform* t, glm::vec3 to, double duration);
TweenHandle LocalMoveX(Transform* t, float to, double duration);
TweenHandle LocalMoveY(Transform* t, float to, double duration);
TweenHandle LocalMoveZ(Transform* t, float to, double duration);
TweenHandle Scale(Transform* t, glm::vec3 to, double duration);
TweenHandle Scale(Transform* t, float to, double duration);
TweenHandle ScaleX(Transform* t, float to, double duration);
TweenHandle ScaleY(Transform* t, float to, double duration);
TweenHandle ScaleZ(Transform* t, float to, double duration);
/// World rotation to Euler degrees.
TweenHandle Rotate(Transform* t, glm::vec3 eulerDegrees, double duration, RotateMode mode = RotateMode::Fast);
TweenHandle Rotate(Transform* t, glm::quat to, double duration);
TweenHandle LocalRotate(Transform* t, glm::vec3 eulerDegrees, double duration, RotateMode mode = RotateMode::Fast);
TweenHandle LocalRotate(Transform* t, glm::quat to, double duration);

/// Swings the local scale / position / Euler rotation out by `punch` and back,
/// `vibrato` swings per second, each weaker; `elasticity` (0..1) is how far it
/// swings past the start on the way back. Ends exactly where it began.
TweenHandle PunchScale(Transform* t, glm::vec3 punch, double duration, int vibrato = 10, float elasticity = 1.0f);
TweenHandle PunchPosition(Transform* t, glm::vec3 punch, double duration, int vibrato = 10, float elasticity = 1.0f);
TweenHandle PunchRotation(Transform* t, glm::vec3 punchDegrees, double duration, int vibrato = 10, float elasticity = 1.0f);
/// Shakes by up to `strength` in random directions; ends where it began.
TweenHandle ShakeScale(Transform* t, glm::vec3 strength, double duration, int vibrato = 10, float randomness = 90.0f,
                       bool fadeOut = true);
TweenHandle ShakeScale(Transform* t, float strength, double duration, int vibrato = 10, float randomness = 90.0f,
                       bool fadeOut = true);
TweenHandle ShakePosition(Transform* t, glm::vec3 strength, double duration, int vibrato = 10, float randomness = 90.0f,
                          bool fadeOut = true);
TweenHandle ShakeRotation(Transform* t, glm::vec3 strengthDegrees, double duration, int vibrato = 10,
                          float randomness = 90.0f, bool fadeOut = true);

} // namespace Tweens
} // namespace Engine
