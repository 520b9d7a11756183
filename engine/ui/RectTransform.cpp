/*
 * Computes where an interface rectangle lies from its anchors, pivot and size delta, and keeps its
 * Transform in step. Sizes are worked out on demand by climbing the parents, while positions are
 * written to the Transform by LayOut, which first takes in moves made there from outside. Setters
 * go through LayOut before and after a change, and the screen queries sync the whole chain first,
 * because they read the world matrix. A root canvas is the exception throughout: its size comes
 * from the canvas and its pivot counts as the centre.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace Engine {

namespace {
glm::vec2 Lerp(glm::vec2 a, glm::vec2 b, glm::vec2 t) { return a + (b - a) * t; }

// The rectangle (or root canvas) an object is laid out in: its size and pivot.
bool SizeOf(const GameObject* go, glm::vec2& size, glm::vec2& pivot) {
    // The canvas is asked first, so a root canvas that also has a RectTransform does not use that
    // one's size or pivot.
    if (auto* c = go->GetComponent<Canvas>(); c && c->IsRootCanvas()) {
        size = c->Size();
        pivot = glm::vec2(0.5f);
        return true;
    }
    if (auto* r = go->GetComponent<RectTransform>()) {
        size = r->Size();
        pivot = r->pivot();
        return true;
    }
    return false;
}
} // namespace

// Stops at the nearest ancestor that has a size. With none, the size is zero, so anchors add
// nothing and only the size delta counts.
glm::vec2 RectTransform::ParentSize(glm::vec2* parentPivot) const {
    for (Transform* p = transform()->parent(); p; p = p->parent()) {
        glm::vec2 size, pivot;
        if (SizeOf(p->gameObject(), size, pivot)) {
            if (parentPivot) *parentPivot = pivot;
            return size;
        }
    }
    if (parentPivot) *parentPivot = glm::vec2(0.5f);
    return glm::vec2(0.0f);
}

glm::vec2 RectTransform::Size() const {
    if (auto* c = gameObject()->GetComponent<Canvas>(); c && c->IsRootCanvas()) return c->Size();
    // Anchors 0 to 1 in a parent 800 wide with a size delta of -20 give 780. ParentSize calls Size
    // on the parent, so this recurses up the hierarchy.
    return (anchorMax_ - anchorMin_) * ParentSize() + sizeDelta_;
}

void RectTransform::SetSize(glm::vec2 size) { SetSizeDelta(size - (anchorMax_ - anchorMin_) * ParentSize()); }

UIRect RectTransform::rect() const {
    glm::vec2 s = Size();
    glm::vec2 p = gameObject()->GetComponent<Canvas>() && gameObject()->GetComponent<Canvas>()->IsRootCanvas()
                      ? glm::vec2(0.5f) : pivot_;
    // Pivot 0.25 and width 100 give x from -25 to 75.
    return {-p * s, (glm::vec2(1.0f) - p) * s};
}

glm::vec2 RectTransform::AnchorReference() const {
    glm::vec2 parentPivot;
    glm::vec2 parentSize = ParentSize(&parentPivot);
    glm::vec2 parentMin = -parentPivot * parentSize;
    // Parent width 800 with pivot 0.5 starts at -400; anchors 0.5 to 1 with pivot 0.5 meet at
    // 0.75, so the reference is -400 + 600 = 200.
    return parentMin + Lerp(anchorMin_, anchorMax_, pivot_) * parentSize;
}

void RectTransform::SyncTransform() const {
    if (auto* c = gameObject()->GetComponent<Canvas>(); c && c->IsRootCanvas()) return;   // placed by the UI system
    glm::vec2 parentPivot;
    glm::vec2 parentSize = ParentSize(&parentPivot);
    LayOut(parentSize, parentPivot);
}

glm::vec2 RectTransform::LayOut(glm::vec2 parentSize, glm::vec2 parentPivot) const {
    Transform* t = transform();
    glm::vec3 lp = t->localPosition();
    // A local position that differs from the last one written was moved from outside: written 200,
    // found 230 adds 30 to the anchored position. Before the first write there is nothing to
    // compare with, so hasWritten_ guards it.
    if (hasWritten_ && lp != written_) anchoredPosition_ += glm::vec2(lp.x - written_.x, lp.y - written_.y);
    glm::vec2 ref = -parentPivot * parentSize + Lerp(anchorMin_, anchorMax_, pivot_) * parentSize;
    glm::vec2 at = ref + anchoredPosition_;
    // Depth is not part of the layout, so z stays as the Transform has it.
    glm::vec3 want(at.x, at.y, lp.z);
    if (want != lp) t->SetLocalPosition(want);
    written_ = want;
    hasWritten_ = true;
    return (anchorMax_ - anchorMin_) * parentSize + sizeDelta_;
}

std::array<glm::vec2, 4> RectTransform::CornersFromTransform(glm::vec2 size) const {
    glm::vec2 p = pivot_;
    if (auto* c = gameObject()->GetComponent<Canvas>(); c && c->IsRootCanvas()) p = glm::vec2(0.5f);
    UIRect r{-p * size, (glm::vec2(1.0f) - p) * size};
    // Reads the matrix without syncing, so the layout must already be up to date.
    const glm::mat4& m = transform()->localToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec2(m[0].x * x + m[1].x * y + m[3].x, m[0].y * x + m[1].y * y + m[3].y); };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

void RectTransform::SyncChain() const {
    if (Canvas* root = canvas()) root->Place();   // the screen may have changed since the last frame
    std::vector<const RectTransform*> chain;
    for (Transform* p = transform(); p; p = p->parent())
        if (auto* r = p->gameObject()->GetComponent<RectTransform>()) chain.push_back(r);
    // The chain was gathered from this rectangle upward; walking it backwards places parents
    // before children.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->SyncTransform();
}

glm::vec2 RectTransform::anchoredPosition() const {
    // Takes in any move made through the Transform before answering.
    SyncTransform();
    return anchoredPosition_;
}

template <class F> void RectTransform::Change(F&& change) {
    if (auto* c = gameObject()->GetComponent<Canvas>(); c && c->IsRootCanvas()) {
        change();   // placed by the UI system
        return;
    }
    glm::vec2 parentPivot;
    const glm::vec2 parentSize = ParentSize(&parentPivot);
    // Settles a pending Transform move before the change. Otherwise, after a tween of 30, setting
    // the anchored position to 0 would end at 30, because the second LayOut would add the move to
    // the new value.
    LayOut(parentSize, parentPivot);
    change();
    LayOut(parentSize, parentPivot);
}

void RectTransform::SetAnchoredPosition(glm::vec2 v) {
    Change([&] { anchoredPosition_ = v; });
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
    Change([&] {
        if (v != anchorMin_) ++layoutChanges_;
        anchorMin_ = v;
    });
}
void RectTransform::SetAnchorMax(glm::vec2 v) {
    Change([&] {
        if (v != anchorMax_) ++layoutChanges_;
        anchorMax_ = v;
    });
}
void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    Change([&] {
        // Only the span affects the size: shifting both anchors by the same amount moves the
        // rectangle and is not counted.
        if (max - min != anchorMax_ - anchorMin_) ++layoutChanges_;
        anchorMin_ = min;
        anchorMax_ = max;
    });
}
void RectTransform::SetPivot(glm::vec2 v) {
    Change([&] {
        if (v != pivot_) ++layoutChanges_;
        pivot_ = v;
    });
}
void RectTransform::SetSizeDelta(glm::vec2 v) {
    Change([&] {
        if (v != sizeDelta_) ++layoutChanges_;
        sizeDelta_ = v;
    });
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - sizeDelta_ * pivot_; }
glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + sizeDelta_ * (glm::vec2(1.0f) - pivot_); }

void RectTransform::SetOffsetMin(glm::vec2 v) {
    // Moves the bottom left corner and leaves the top right in place. With size delta 100, pivot
    // 0.5 and position 0, going from -50 to -30 gives size delta 80 and position 10, so the other
    // offset stays 10 + 40 = 50.
    glm::vec2 offset = v - offsetMin();
    if (offset != glm::vec2(0.0f)) ++layoutChanges_;
    sizeDelta_ -= offset;
    SetAnchoredPosition(anchoredPosition() + offset * (glm::vec2(1.0f) - pivot_));
}

void RectTransform::SetOffsetMax(glm::vec2 v) {
    // The mirror case: the share of the offset that moves the pivot is pivot_ itself, which holds
    // the bottom left corner still.
    glm::vec2 offset = v - offsetMax();
    if (offset != glm::vec2(0.0f)) ++layoutChanges_;
    sizeDelta_ += offset;
    SetAnchoredPosition(anchoredPosition() + offset * pivot_);
}

std::array<glm::vec2, 4> RectTransform::GetScreenCorners() const {
    SyncChain();
    UIRect r = rect();
    const glm::mat4& m = transform()->localToWorldMatrix();
    auto at = [&](float x, float y) {
        glm::vec4 p = m * glm::vec4(x, y, 0.0f, 1.0f);
        return glm::vec2(p.x, p.y);
    };
    return {at(r.min.x, r.min.y), at(r.min.x, r.max.y), at(r.max.x, r.max.y), at(r.max.x, r.min.y)};
}

UIRect RectTransform::ScreenBounds() const {
    auto c = GetScreenCorners();
    // Seeded with a real corner, so the screen origin is not drawn into the bounds.
    UIRect b{c[0], c[0]};
    for (auto& p : c) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

bool RectTransform::ScreenToLocalPoint(glm::vec2 screen, glm::vec2& local) const {
    SyncChain();
    const glm::mat4& m = transform()->localToWorldMatrix();
    // Only the plane's 2D part matters: solve the 2x2 system.
    const glm::vec2 col0(m[0].x, m[0].y), col1(m[1].x, m[1].y);
    glm::mat2 a(col0, col1);
    float det = a[0][0] * a[1][1] - a[1][0] * a[0][1];
    // A determinant near zero means the rectangle is squashed to a line or point and has no
    // inverse; local is left unset.
    if (std::abs(det) < 1e-12f) return false;
    local = glm::inverse(a) * (screen - glm::vec2(m[3].x, m[3].y));
    return true;
}

glm::vec2 RectTransform::LocalToScreenPoint(glm::vec2 local) const {
    SyncChain();
    glm::vec4 p = transform()->localToWorldMatrix() * glm::vec4(local, 0.0f, 1.0f);
    return glm::vec2(p.x, p.y);
}

bool RectTransform::ContainsScreenPoint(glm::vec2 screen) const {
    glm::vec2 local;
    // Tested in the rectangle's own space, so a turned rectangle is matched by its true shape and
    // not its screen bounds. Edges count as inside.
    return ScreenToLocalPoint(screen, local) && rect().Contains(local);
}

Canvas* RectTransform::canvas() const { return FindRootCanvas(gameObject()); }

} // namespace Engine
