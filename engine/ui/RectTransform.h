#pragma once
// A rectangle on the interface, placed in its parent's rectangle by anchors (the
// parent-relative corners it sticks to), a pivot (the point it is placed and
// turned by, in its own 0..1 space), an anchored position (pivot from the anchor
// point) and a size delta (size beyond what the anchors span).
//
// Interface units are the canvas's (reference pixels); screen positions are
// pixels with the origin at the bottom left and +Y up. The object's Transform
// carries the rectangle's rotation and scale, and its local position follows the
// anchored position: moving the Transform (a tween of local or world position)
// moves the anchored position by the same amount.
#include <array>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace Engine {

class Canvas;

/// An axis-aligned rectangle by its corners.
struct UIRect {
    glm::vec2 min{0.0f}, max{0.0f};
    glm::vec2 Size() const { return max - min; }
    glm::vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    bool operator==(const UIRect&) const = default;
};

class RectTransform final : public Component {
    friend struct UiFields;   // registers the template fields
public:
    RectTransform() { ++layoutChanges_; }
    const char* TypeName() const override { return "RectTransform"; }

    /// Counts the changes that move other rectangles: a rectangle made, or one's
    /// size or pivot (what its children are laid out in) set. A move of its own is
    /// applied at once by the setter and needs no pass over the others.
    static uint64_t LayoutChanges() { return layoutChanges_; }

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    glm::vec2 pivot() const { return pivot_; }
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    glm::vec2 anchoredPosition() const;
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);
    void SetAnchoredPosition(glm::vec2 v);
    /// Corner offsets from the anchors (bottom left, top right).
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);

    /// The rectangle's size in canvas units.
    glm::vec2 Size() const;
    /// Sets the size delta so that Size() is `size` with the current anchors.
    void SetSize(glm::vec2 size);
    /// The rectangle in its own space (origin at the pivot).
    UIRect rect() const;

    /// Corners on the screen: bottom left, top left, top right, bottom right.
    std::array<glm::vec2, 4> GetScreenCorners() const;
    /// The smallest screen rectangle holding the corners.
    UIRect ScreenBounds() const;
    bool ContainsScreenPoint(glm::vec2 screen) const;
    /// A screen point in the rectangle's own space; false when it cannot be mapped (zero scale).
    bool ScreenToLocalPoint(glm::vec2 screen, glm::vec2& local) const;
    glm::vec2 LocalToScreenPoint(glm::vec2 local) const;

    /// The root canvas this rectangle is drawn on (null when there is none).
    Canvas* canvas() const;

    // --- Layout internals ---------------------------------------------------------
    /// The parent's size and pivot (the root canvas's when the parent is one;
    /// objects without a rectangle in between pass their parent's through).
    glm::vec2 ParentSize(glm::vec2* parentPivot = nullptr) const;
    /// Where the anchored position is measured from, in the parent's space.
    glm::vec2 AnchorReference() const;
    /// Takes over a move made through the Transform, then writes the local position.
    void SyncTransform() const;
    /// SyncTransform with the parent's size and pivot already known (a top-down
    /// layout pass); returns this rectangle's size.
    glm::vec2 LayOut(glm::vec2 parentSize, glm::vec2 parentPivot) const;
    /// Screen corners from the Transform as it stands (after a layout pass), for a rectangle of `size`.
    std::array<glm::vec2, 4> CornersFromTransform(glm::vec2 size) const;
    /// Syncs this rectangle and every rectangle above it, top down.
    void SyncChain() const;

private:
    /// A setter: takes over a move made through the Transform, applies `change`
    /// and lays the rectangle out again, with one look-up of the parent's size
    /// for both placements (nothing a rectangle's own setter changes moves its parent).
    template <class F> void Change(F&& change);

    glm::vec2 anchorMin_{0.5f}, anchorMax_{0.5f}, pivot_{0.5f};
    glm::vec2 sizeDelta_{100.0f, 100.0f};
    mutable glm::vec2 anchoredPosition_{0.0f};
    mutable glm::vec3 written_{0.0f};
    mutable bool hasWritten_ = false;
    static inline uint64_t layoutChanges_ = 0;
};

} // namespace Engine
