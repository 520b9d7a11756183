/*
 * Builds each tween from a getter and a setter that capture the component's raw pointer, and
 * passes them to To with the end value and the duration. No start value is given; it comes from
 * the getter. The component is also set as the tween's target. It must not be null, since both
 * lambdas dereference it without a check.
 */
#include "engine/ui/UiTweens.h"

#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace Engine::Tweens {

TweenHandle ColorTo(Graphic* g, Color to, double d) {
    return To([g] { return g->color; }, [g](const Color& c) { g->color = c; }, to, d).SetTarget(g);
}
// Writes only color.a, so red, green and blue can be changed by other code meanwhile. ColorTo
// writes alpha too, so running both on one graphic makes them overwrite each other.
TweenHandle Fade(Graphic* g, float alpha, double d) {
    return To([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, d).SetTarget(g);
}
TweenHandle Fade(CanvasGroup* group, float alpha, double d) {
    return To([group] { return group->alpha; }, [group](float a) { group->alpha = a; }, alpha, d).SetTarget(group);
}
TweenHandle FillAmount(Image* image, float to, double d) {
    return To([image] { return image->fillAmount; }, [image](float a) { image->fillAmount = a; }, to, d).SetTarget(image);
}
TweenHandle AnchorPos(RectTransform* r, glm::vec2 to, double d) {
    return To([r] { return r->anchoredPosition(); }, [r](const glm::vec2& v) { r->SetAnchoredPosition(v); }, to, d)
        .SetTarget(r);
}
// The setter reads the current y at each step instead of remembering it, so this can run together
// with AnchorPosY on the same rectangle.
TweenHandle AnchorPosX(RectTransform* r, float to, double d) {
    return To([r] { return r->anchoredPosition().x; },
              [r](float x) { r->SetAnchoredPosition({x, r->anchoredPosition().y}); }, to, d)
        .SetTarget(r);
}
TweenHandle AnchorPosY(RectTransform* r, float to, double d) {
    return To([r] { return r->anchoredPosition().y; },
              [r](float y) { r->SetAnchoredPosition({r->anchoredPosition().x, y}); }, to, d)
        .SetTarget(r);
}
TweenHandle SizeDelta(RectTransform* r, glm::vec2 to, double d) {
    return To([r] { return r->sizeDelta(); }, [r](const glm::vec2& v) { r->SetSizeDelta(v); }, to, d).SetTarget(r);
}
TweenHandle SliderValue(Slider* s, float to, double d) {
    return To([s] { return s->value(); }, [s](float v) { s->SetValue(v); }, to, d).SetTarget(s);
}

} // namespace Engine::Tweens
