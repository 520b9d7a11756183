#pragma once
// A row (or column) of full-size pages that a finger swipes between. The pages
// are the children of `content`; the pager's own rectangle is the window they
// show through (put a RectMask on it to hide the neighbours).
#include "engine/core/Behaviour.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class RectTransform;

class ScreenPager final : public Behaviour, public IDragHandler {
public:
    const char* TypeName() const override { return "ScreenPager"; }

    Ref<RectTransform> content;
    int startingPage = 0;
    bool horizontal = true;
    /// Seconds a page change takes (0: at once).
    double transitionDuration = 0.25;
    /// How far (fraction of a page) a swipe must go to change the page.
    float swipeThreshold = 0.2f;
    bool unscaledTime = true;

    /// The new page's index, after every change.
    UIEvent<int> onPageChanged;

    int currentPage() const { return current_; }
    int PageCount() const;
    /// Clamped to the pages there are.
    void GoToPage(int index, bool animated = true);
    void NextPage() { GoToPage(current_ + 1); }
    void PreviousPage() { GoToPage(current_ - 1); }
    /// Sizes the pages to the pager and puts them side by side.
    void LayoutPages();

    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

protected:
    void Start() override;

private:
    glm::vec2 PagePosition(int index) const;
    float PageLength() const;
    float DragOffset(const PointerEvent& e) const;

    int current_ = 0;
    glm::vec2 dragStart_{0.0f};
    TweenHandle anim_;
};

} // namespace Engine
