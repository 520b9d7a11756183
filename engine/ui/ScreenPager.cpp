/*
 * Slides a row or column of pages by moving their shared parent, `content`, inside the pager's
 * rectangle. LayoutPages puts each page a whole number of page lengths from the centre, and
 * PagePosition gives the opposite offset for `content`, so the signs in the two must stay paired.
 * A drag moves `content` with the finger; when it ends, a target page is chosen and GoToPage
 * clamps it, replaces the running tween and reports a change.
 */
#include "engine/ui/ScreenPager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTweens.h"

namespace Engine {

int ScreenPager::PageCount() const {
    RectTransform* c = content.Get();
    return c ? c->transform()->childCount() : 0;
}

float ScreenPager::PageLength() const {
    auto* r = GetComponent<RectTransform>();
    if (!r) return 0.0f;
    return horizontal ? r->Size().x : r->Size().y;
}

// The offset of `content` that centres a page: with pages 400 wide, page 2 needs x = -800. In a
// column the sign is positive because later pages lie at lower y.
glm::vec2 ScreenPager::PagePosition(int index) const {
    float len = PageLength();
    return horizontal ? glm::vec2(-len * static_cast<float>(index), 0.0f) : glm::vec2(0.0f, len * static_cast<float>(index));
}

void ScreenPager::LayoutPages() {
    RectTransform* c = content.Get();
    auto* self = GetComponent<RectTransform>();
    if (!c || !self) return;
    glm::vec2 size = self->Size();
    c->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    c->SetPivot(glm::vec2(0.5f));
    c->SetSizeDelta(size);
    int i = 0;
    for (Transform* t : c->transform()->children()) {
        RectTransform* page = t->gameObject()->GetComponent<RectTransform>();
        // PageCount counts every child, so a child without a rectangle is given one and takes its
        // place in the row.
        if (!page) page = t->gameObject()->AddComponent<RectTransform>();
        page->SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
        page->SetPivot(glm::vec2(0.5f));
        page->SetSizeDelta(size);
        float off = static_cast<float>(i++);
        page->SetAnchoredPosition(horizontal ? glm::vec2(size.x * off, 0.0f) : glm::vec2(0.0f, -size.y * off));
    }
}

void ScreenPager::Start() {
    LayoutPages();
    // The inner max keeps the upper bound at 0 when there are no pages, since clamp needs ordered
    // bounds. Starting here raises no onPageChanged.
    current_ = std::clamp(startingPage, 0, std::max(0, PageCount() - 1));
    if (RectTransform* c = content.Get()) c->SetAnchoredPosition(PagePosition(current_));
}

void ScreenPager::GoToPage(int index, bool animated) {
    RectTransform* c = content.Get();
    if (!c) return;
    index = std::clamp(index, 0, std::max(0, PageCount() - 1));
    bool changed = index != current_;
    current_ = index;
    // Stops the earlier slide, which would otherwise go on pulling `content` toward the old page.
    anim_.Kill();
    if (animated && transitionDuration > 0) {
        anim_ = Tweens::AnchorPos(c, PagePosition(index), transitionDuration)
                    .SetEase(Ease::OutCubic)
                    .SetUnscaledTime(unscaledTime);
    } else {
        c->SetAnchoredPosition(PagePosition(index));
    }
    // Raised once the page is chosen, while `content` may still be sliding there.
    if (changed) onPageChanged.Invoke(index);
}

// Both points are taken into the pager's local space before subtracting, so the result is in the
// same units as PageLength.
float ScreenPager::DragOffset(const PointerEvent& e) const {
    auto* r = GetComponent<RectTransform>();
    glm::vec2 a, b;
    if (!r || !r->ScreenToLocalPoint(e.pressPosition, a) || !r->ScreenToLocalPoint(e.position, b)) return 0.0f;
    return horizontal ? b.x - a.x : b.y - a.y;
}

void ScreenPager::OnBeginDrag(const PointerEvent&) {
    anim_.Kill();
    // The finger may catch `content` in mid-slide, so the drag starts from where it is, not from
    // the page's resting place.
    if (RectTransform* c = content.Get()) dragStart_ = c->anchoredPosition();
}

void ScreenPager::OnDrag(const PointerEvent& e) {
    RectTransform* c = content.Get();
    if (!c) return;
    float off = DragOffset(e);
    c->SetAnchoredPosition(dragStart_ + (horizontal ? glm::vec2(off, 0.0f) : glm::vec2(0.0f, off)));
}

void ScreenPager::OnEndDrag(const PointerEvent& e) {
    float off = DragOffset(e);
    float need = swipeThreshold * PageLength();
    // Content follows the finger: a leftward swipe (negative) brings the next page.
    int target = current_;
    if (horizontal) {
        // With pages 400 wide and a threshold of 0.2, 80 units are needed: -100 goes to the next
        // page, -50 stays. One swipe moves one page at most.
        if (off <= -need) target = current_ + 1;
        else if (off >= need) target = current_ - 1;
    } else {
        if (off >= need) target = current_ + 1;
        else if (off <= -need) target = current_ - 1;
    }
    // Called even when the page stays the same, to slide `content` back from where the finger left
    // it.
    GoToPage(target, true);
}

} // namespace Engine
