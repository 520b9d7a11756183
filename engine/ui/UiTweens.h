#pragma once
// Tweens of interface elements: colours and alpha of images and labels, canvas
// group alpha, image fill, rectangle placement and slider values. Each targets
// the component it animates.
#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/tween/Tween.h"

namespace Engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class Slider;

namespace Tweens {

TweenHandle ColorTo(Graphic* g, Color to, double duration);
/// The graphic's alpha only.
TweenHandle Fade(Graphic* g, float alpha, double duration);
TweenHandle Fade(CanvasGroup* group, float alpha, double duration);
TweenHandle FillAmount(Image* image, float to, double duration);
TweenHandle AnchorPos(RectTransform* r, glm::vec2 to, double duration);
TweenHandle AnchorPosX(RectTransform* r, float to, double duration);
TweenHandle AnchorPosY(RectTransform* r, float to, double duration);
TweenHandle SizeDelta(RectTransform* r, glm::vec2 to, double duration);
/// Through SetValue, so listeners hear every step.
TweenHandle SliderValue(Slider* s, float to, double duration);

} // namespace Tweens
} // namespace Engine
