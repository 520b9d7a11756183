#pragma once
// The visible part of a filled image, as a fan of points around the first one.
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

/// The filled part of `rect` for `amount` (0..1), in the rectangle's own space.
/// Empty when nothing shows; the four corners when all of it does. Radial fills
/// sweep about a corner (90), an edge's middle (180) or the centre (360),
/// starting at the origin side, clockwise or not.
std::vector<glm::vec2> FillPolygon(FillMethod method, int origin, float amount, bool clockwise, const UIRect& rect);

} // namespace Engine
