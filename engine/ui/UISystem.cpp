/*
 * Lays out the canvases, routes fingers to the interface objects under them and builds the list of
 * draw commands. OnInput renews the touch subscriptions and brings the layout up to date before
 * touch input delivers the frame's fingers. Hit testing and drawing both get their elements from
 * Collect, which lists them back to front, so Raycast reads from the end to meet the topmost
 * first. Both refill `scratch_`, so its contents last only until the next Collect. A finger's
 * handlers are chosen when it goes down and stay in `pointers_` until it lifts or is cancelled.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/InstanceList.h"
#include "engine/input/Touch.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ImageFill.h"
#include "engine/ui/ModelImage.h"
#include "engine/ui/Selectable.h"

namespace Engine {

namespace {

Color Mul(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The point is inside when it lies on the same side of all four edges, in either winding, so
// mirrored quads work too. A point on an edge gives a zero that counts for neither side and is
// still inside. A quad collapsed to a point or a line gives no hit.
bool InQuad(glm::vec2 p, const std::array<glm::vec2, 4>& c) {
    int pos = 0, neg = 0;
    for (int i = 0; i < 4; ++i) {
        glm::vec2 e = c[(i + 1) % 4] - c[i];
        glm::vec2 v = p - c[i];
        float cross = e.x * v.y - e.y * v.x;
        if (cross > 0) ++pos;
        else if (cross < 0) ++neg;
    }
    return pos == 0 || neg == 0 ? (pos + neg > 0) : false;
}

UIRect Intersect(const UIRect& a, const UIRect& b) {
    UIRect r{glm::max(a.min, b.min), glm::min(a.max, b.max)};
    // Rectangles that do not overlap give an empty one rather than an inverted one: x spans 0 to
    // 10 and 20 to 30 give min 20 and max 10, and max is then raised to 20.
    r.max = glm::max(r.max, r.min);
    return r;
}

// Searches the object, then its ancestors, so a touch on a button's label reaches the button.
// Inactive or disabled behaviours are passed over and the search goes on upward; the nearest match
// wins.
template <class T>
Behaviour* FindHandler(GameObject* start) {
    for (GameObject* g = start; g; g = g->ParentObject())
        for (auto& c : g->AllComponents()) {
            auto* b = c->AsBehaviour();
            if (b && b->isActiveAndEnabled() && dynamic_cast<T*>(b)) return b;
        }
    return nullptr;
}

// Lays a subtree out top down, each rectangle from its parent's known size.
void LayOutSubtree(GameObject* go, glm::vec2 parentSize, glm::vec2 parentPivot) {
    glm::vec2 size = parentSize, pivot = parentPivot;   // objects without a rectangle pass their parent's on
    if (auto* r = go->GetComponent<RectTransform>()) {
        size = r->LayOut(parentSize, parentPivot);
        pivot = r->pivot();
    }
    for (Transform* t : go->transform()->children()) LayOutSubtree(t->gameObject(), size, pivot);
}

} // namespace

// Just before touch input (-1000) delivers the frame's fingers.
constexpr int kUiSystemOrder = -1001;

// Built on first use. ConnectTouch runs while the static is still being initialised, so nothing it
// calls at that point may call Get again.
UISystem& UISystem::Get() {
    static UISystem* s = [] {
        auto* ui = new UISystem();   // never destroyed: the systems registry keeps a pointer to it
        Systems::Register(ui, kUiSystemOrder);
        ui->ConnectTouch();
        return ui;
    }();
    return *s;
}

glm::ivec2 UISystem::ScreenSize() const { return {Screen::width(), Screen::height()}; }

void UISystem::SetScreenSize(int width, int height) {
    Screen::SetSize(width, height);
    UpdateLayout();   // world positions of interface objects are screen pixels
}

void UISystem::ConnectTouch() {
    Touch::Get().SetOverInterfaceQuery([this](glm::vec2 p) { return IsPointerOverUI(p); });
    Subscribe();
}

void UISystem::Subscribe() {
    Touch& touch = Touch::Get();
    // Drops the old ids before subscribing again, so a call every frame does not deliver the same
    // finger event twice. An id of 0 marks an empty slot.
    for (int& id : touchSubscriptions_) {
        if (id) touch.Unsubscribe(id);
        id = 0;
    }
    touchSubscriptions_[0] = touch.SubscribeDown([this](const Finger& f) { PointerDown(f.index, f.screenPosition); });
    touchSubscriptions_[1] = touch.SubscribeUpdate([this](const Finger& f) {
        // Other phases are ignored, so a finger held still sends no drag events.
        if (f.phase == TouchPhase::Moved) PointerMove(f.index, f.screenPosition);
    });
    touchSubscriptions_[2] = touch.SubscribeUp([this](const Finger& f) { PointerUp(f.index, f.screenPosition); });
    for (int id : touchSubscriptions_) touch.MarkInterface(id);
}

void UISystem::OnInput() {
    // Touch input forgets its subscribers when it is reset (tests do); taking
    // the fingers again every frame costs little and keeps them reaching buttons.
    Subscribe();
    UpdateLayout();
}

void UISystem::SetInputEnabled(bool enabled) {
    if (inputEnabled_ == enabled) return;
    inputEnabled_ = enabled;
    // Held fingers get their up and end of drag now. PointerUp delivers nothing while input is
    // off, so without this a held button would stay pressed.
    if (!enabled) CancelPointers();
}

// Held fingers are forgotten without a call to their handlers, unlike in SetInputEnabled. Clearing
// `laidOut_` keeps the next UpdateLayout from taking the old layout as current.
void UISystem::Reset() {
    laidOut_ = LayoutInputs{};
    pointers_.clear();
    lastPositions_.clear();
    inputEnabled_ = true;
    Screen::SetSize(1080, 1920);
    dragThreshold = 10.0f;
    ConnectTouch();
}

std::vector<Canvas*> UISystem::RootCanvases() const {
    std::vector<Canvas*> out;
    for (Canvas* c : InstanceList<Canvas>::All())
        if (c->gameObject() && !c->IsDestroyed() && !c->gameObject()->IsPrototype() && c->IsRootCanvas()) out.push_back(c);
    // Lower sortingOrder comes first and ties go by creation order, so of two equal canvases the
    // one created later is asked first by Raycast.
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                  : a->CreationOrder() < b->CreationOrder();
    });
    return out;
}

void UISystem::UpdateLayout() {
    const std::vector<Canvas*> roots = RootCanvases();
    LayoutInputs& now = scratchInputs_;
    // Read before the pass, so a change made while laying out still differs from `laidOut_` on the
    // next call and leads to another pass.
    now.rectangles = RectTransform::LayoutChanges();
    now.hierarchy = Transform::HierarchyChanges();
    now.canvases.clear();
    for (Canvas* c : roots) {
        c->Place();
        now.canvases.emplace_back(c, c->Size());
    }
    // Moves of single rectangles are applied by their setters (and moves through
    // their Transforms are taken over when read): only sizes, pivots, new
    // rectangles, re-parenting and the screen call for a pass over the tree.
    if (now == laidOut_) return;
    // Place has dealt with the canvas itself, so the pass starts at its children.
    for (const auto& [c, size] : now.canvases)
        for (Transform* t : c->transform()->children()) LayOutSubtree(t->gameObject(), size, glm::vec2(0.5f));
    // The swap keeps the new inputs for the next comparison and leaves the old list's storage to
    // be reused.
    std::swap(laidOut_, now);
}

// --- Walking the interface --------------------------------------------------------------

// One top-down pass: lays each rectangle out from its parent's size, gathers
// the canvas groups' alpha and raycast blocking, the masks' clips, and the
// graphics in drawing order.
void UISystem::Collect(std::vector<Element>& out) {
    out.clear();
    // What an object hands down to its children. It is passed by value, so a group's alpha or a
    // mask's clip reaches the object and its subtree but not its siblings. `clip` has a meaning
    // only while `clipped` is true.
    struct State {
        float alpha;
        bool blocks;
        bool clipped;
        UIRect clip;
        glm::vec2 size, pivot;
    };
    std::function<void(GameObject*, State, bool)> visit = [&](GameObject* go, State s, bool isRoot) {
        RectTransform* rt = go->GetComponent<RectTransform>();
        // The root's size comes from its canvas, so only objects below it are laid out from a
        // parent.
        if (!isRoot && rt) {
            s.size = rt->LayOut(s.size, s.pivot);
            s.pivot = rt->pivot();
        }
        if (!go->activeInHierarchy()) {
            // Still laid out, so positions read right the moment it is shown.
            for (Transform* t : go->transform()->children()) visit(t->gameObject(), s, false);
            return;
        }
        // One look at the components (exact types: cheaper than a cast per kind).
        RectMask* mask = nullptr;
        // Kept outside State, so a grayscale effect covers the graphics on its own object and not
        // its children. The strongest enabled effect wins.
        float gray = 0.0f;
        Graphic* graphics[4];
        int graphicCount = 0;
        for (const auto& c : go->AllComponents()) {
            Component* p = c.get();
            if (p->IsDestroyed()) continue;
            // The match is on the exact class, so a class derived from Image or Label is not
            // picked up. A new kind of graphic has to be added both here and in BuildDrawList.
            const std::type_info& type = typeid(*p);
            if (type == typeid(CanvasGroup)) {
                auto* g = static_cast<CanvasGroup*>(p);
                if (!g->enabled()) continue;
                // Inherited values are reset before the group's own are applied: below a group of
                // 0.5, one of 0.8 that ignores its parents gives 0.8 instead of 0.4.
                if (g->ignoreParentGroups) {
                    s.alpha = 1.0f;
                    s.blocks = true;
                }
                s.alpha *= g->alpha;
                // Once a group lets touches through, those below it cannot block again unless one
                // ignores its parents.
                s.blocks = s.blocks && g->blocksRaycasts;
            } else if (type == typeid(Image) || type == typeid(Label) || type == typeid(ModelImage)) {
                auto* g = static_cast<Graphic*>(p);
                if (g->enabled() && graphicCount < 4) graphics[graphicCount++] = g;
            } else if (type == typeid(RectMask)) {
                if (static_cast<RectMask*>(p)->enabled()) mask = static_cast<RectMask*>(p);
            } else if (type == typeid(UIEffect)) {
                auto* fx = static_cast<UIEffect*>(p);
                if (fx->enabled() && fx->effectMode == UIEffectMode::Grayscale) gray = std::max(gray, fx->effectFactor);
            }
        }
        if (rt) {
            std::array<glm::vec2, 4> corners{};
            if (mask || graphicCount) corners = rt->CornersFromTransform(s.size);
            if (mask) {
                // The clip is the upright box around the mask's corners, so a turned mask clips to
                // more than its own shape. Nested masks narrow the clip step by step.
                UIRect b{corners[0], corners[0]};
                for (auto& p : corners) {
                    b.min = glm::min(b.min, p);
                    b.max = glm::max(b.max, p);
                }
                s.clip = s.clipped ? Intersect(s.clip, b) : b;
                s.clipped = true;
            }
            // Added after all components are read, so a group or mask listed after the graphic
            // still applies to it, and a mask clips graphics on its own object. Parents go in
            // before children, which puts children on top.
            for (int i = 0; i < graphicCount; ++i)
                out.push_back({graphics[i], rt, s.size, corners, s.alpha, gray, s.blocks, s.clipped, s.clip});
        }
        for (Transform* t : go->transform()->children()) visit(t->gameObject(), s, false);
    };
    for (Canvas* c : RootCanvases()) {
        c->Place();
        if (!c->enabled() || !c->gameObject()->activeInHierarchy()) continue;
        visit(c->gameObject(), State{1.0f, true, false, {}, c->Size(), glm::vec2(0.5f)}, true);
    }
}

// Collects afresh on each call, so the answer fits the present state at the cost of a full walk.
// `hit` may be null and is left alone on a miss.
bool UISystem::Raycast(glm::vec2 screen, UIRaycastHit* hit) {
    Collect(scratch_);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it) {
        // An element that takes no touches does not stop the search; what lies beneath it is tried
        // next.
        if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
        if (it->clipped && !it->clip.Contains(screen)) continue;
        if (!InQuad(screen, it->corners)) continue;
        if (hit) {
            hit->graphic = it->graphic;
            hit->gameObject = it->graphic->gameObject();
        }
        return true;
    }
    return false;
}

bool UISystem::IsFingerOverUI(int fingerId) {
    auto it = lastPositions_.find(fingerId);
    // Positions are recorded even while input is off and are kept after the finger lifts, so a
    // lifted finger is judged by where it left. A finger not yet seen gives false.
    return it != lastPositions_.end() && Raycast(it->second);
}

// --- Fingers ------------------------------------------------------------------------------

PointerEvent UISystem::Event(int fingerId, const Pointer& p, glm::vec2 delta) const {
    return PointerEvent{fingerId, p.position, p.pressPosition, delta};
}

void UISystem::PointerDown(int fingerId, glm::vec2 screen) {
    lastPositions_[fingerId] = screen;
    if (!inputEnabled_) return;
    pointers_.erase(fingerId);
    Pointer p;
    p.position = p.pressPosition = screen;
    UIRaycastHit hit;
    if (Raycast(screen, &hit)) {
        // The three handlers are looked up separately, so one touch can press a button and also
        // drag the pager around it.
        p.press = FindHandler<IPointerDownHandler>(hit.gameObject);
        p.click = FindHandler<IPointerClickHandler>(hit.gameObject);
        p.drag = FindHandler<IDragHandler>(hit.gameObject);
    }
    // Stored before the handler runs, so a handler that switches input off finds this finger and
    // cancels it properly. The event is built from the local copy, which that does not disturb.
    pointers_[fingerId] = p;
    // The handler interface is a separate base of the behaviour, so reaching it takes a
    // dynamic_cast. FindHandler has already tested for the same type, so the result is not null.
    if (Behaviour* b = p.press.Get()) dynamic_cast<IPointerDownHandler*>(b)->OnPointerDown(Event(fingerId, p, {}));
}

void UISystem::PointerMove(int fingerId, glm::vec2 screen) {
    lastPositions_[fingerId] = screen;
    if (!inputEnabled_) return;
    auto it = pointers_.find(fingerId);
    if (it == pointers_.end()) return;
    Pointer& p = it->second;
    glm::vec2 delta = screen - p.position;
    p.position = screen;
    Behaviour* drag = p.drag.Get();
    if (!drag) return;
    // The distance is measured from the press position, not from the last move: with a threshold
    // of 10, an offset of (6, 8) starts the drag. From then on the finger cannot click. Without a
    // drag handler this point is not reached, so a wandering finger can still click.
    if (!p.dragging && glm::length(screen - p.pressPosition) >= dragThreshold) {
        p.dragging = true;
        p.eligibleForClick = false;
        dynamic_cast<IDragHandler*>(drag)->OnBeginDrag(Event(fingerId, p, delta));
        it = pointers_.find(fingerId);   // a handler may have touched the fingers
        if (it == pointers_.end()) return;
    }
    // The first OnDrag follows OnBeginDrag within the same move and carries the same delta. The
    // handler is fetched again because OnBeginDrag may have removed it.
    if (it->second.dragging)
        if (Behaviour* d = it->second.drag.Get()) dynamic_cast<IDragHandler*>(d)->OnDrag(Event(fingerId, it->second, delta));
}

void UISystem::PointerUp(int fingerId, glm::vec2 screen) {
    lastPositions_[fingerId] = screen;
    auto it = pointers_.find(fingerId);
    if (it == pointers_.end()) return;
    // Copied and erased before any handler runs, so one that cancels all fingers does not send
    // this finger a second up.
    Pointer p = it->second;
    pointers_.erase(it);
    if (!inputEnabled_) return;
    glm::vec2 delta = screen - p.position;
    p.position = screen;
    PointerEvent e = Event(fingerId, p, delta);
    // The up goes first, so a selectable is no longer pressed when its click runs.
    if (Behaviour* b = p.press.Get()) dynamic_cast<IPointerDownHandler*>(b)->OnPointerUp(e);
    if (p.eligibleForClick)
        if (Behaviour* click = p.click.Get()) {
            // The finger must lift over something that leads to the same click handler it pressed;
            // sliding off the button gives no click. The cast is made anew because OnPointerUp may
            // have changed the interface.
            UIRaycastHit hit;
            if (Raycast(screen, &hit) && FindHandler<IPointerClickHandler>(hit.gameObject) == click)
                dynamic_cast<IPointerClickHandler*>(click)->OnPointerClick(e);
        }
    if (p.dragging)
        if (Behaviour* d = p.drag.Get()) dynamic_cast<IDragHandler*>(d)->OnEndDrag(e);
}

// Ends every touch as if the finger had lifted, but without a click. The records are moved out
// first so that handlers changing `pointers_` cannot disturb the loop, and the clear gives the
// moved-from container a definite empty state.
void UISystem::CancelPointers() {
    auto pointers = std::move(pointers_);
    pointers_.clear();
    for (auto& [id, p] : pointers) {
        PointerEvent e = Event(id, p, {});
        if (Behaviour* b = p.press.Get()) dynamic_cast<IPointerDownHandler*>(b)->OnPointerUp(e);
        if (p.dragging)
            if (Behaviour* d = p.drag.Get()) dynamic_cast<IDragHandler*>(d)->OnEndDrag(e);
    }
}

// --- Drawing ------------------------------------------------------------------------------------

namespace {
// The label's command moved along the label's own axes (so a turned or scaled
// label keeps its shadow), its runs in `color` with each run's own alpha.
template <class Finish>
UIDrawCommand ShadowOf(const UIDrawCommand& label, const std::vector<TextRun>& rawRuns, const TextShadow& shadow,
                       Finish finish, glm::vec2 axisX, glm::vec2 axisY) {
    UIDrawCommand s = label;
    // The axes carry the label's scale and turn: for an unturned label scaled by 2, a distance of
    // (1, -1) moves the corners by (2, -2).
    const glm::vec2 offset = axisX * shadow.effectDistance.x + axisY * shadow.effectDistance.y;
    for (glm::vec2& c : s.corners) c += offset;
    // Alpha comes from the raw runs because the label's own have already been through `finish`;
    // using those would apply the group's alpha twice.
    for (size_t i = 0; i < s.runs.size() && i < rawRuns.size(); ++i) {
        Color c = shadow.effectColor;
        c.a *= rawRuns[i].color.a;
        s.runs[i].color = finish(c);
    }
    return s;
}
} // namespace

void UISystem::BuildDrawList(std::vector<UIDrawCommand>& out) {
    out.clear();
    Collect(scratch_);
    // Nothing called in this loop may run Collect or Raycast, since either would refill the list
    // being read.
    for (const Element& el : scratch_) {
        Graphic* g = el.graphic;
        GameObject* go = g->gameObject();
        Color tint = Color::White();
        // An inactive or disabled selectable gives no tint, and white leaves the colour unchanged
        // when multiplied.
        if (Selectable* s = g->tintSource.Get(); s && s->isActiveAndEnabled()) tint = s->CurrentTint();
        const float gray = el.gray;
        // Applies the tint, then the canvas groups' alpha, then any grayscale. An image of alpha
        // 0.8 with a tint alpha of 0.5 under a group of 0.5 ends at 0.2.
        auto finish = [&](Color c) {
            c = Mul(c, tint);
            c.a *= el.alpha;
            return gray > 0 ? Grayscale(c, gray) : c;
        };

        UIDrawCommand cmd;
        for (int i = 0; i < 4; ++i) cmd.corners[i] = el.corners[static_cast<size_t>(i)];
        cmd.clipped = el.clipped;
        cmd.clip = el.clip;
        cmd.source = g;
        const glm::mat4& m = go->transform()->localToWorldMatrix();

        if (typeid(*g) == typeid(Image)) {
            auto* img = static_cast<Image*>(g);
            cmd.kind = UIDrawCommand::Kind::Quad;
            cmd.color = finish(img->color);
            // A fully transparent image is left out of drawing but still takes touches, as Raycast
            // does not look at colour.
            if (cmd.color.a <= 0.0f) continue;
            cmd.sprite = img->sprite;
            if (img->type == ImageType::Filled) {
                cmd.filled = true;
                const glm::vec2 pivot = el.rect->pivot();
                // The rectangle in local space, with the pivot at the origin: 100 by 50 with a
                // centred pivot runs from (-50, -25) to (50, 25). The polygon is cut here and then
                // transformed, so the fill turns and scales with the object.
                const UIRect local{-pivot * el.size, (glm::vec2(1.0f) - pivot) * el.size};
                for (glm::vec2 p : FillPolygon(img->fillMethod, img->fillOrigin, img->fillAmount, img->fillClockwise, local)) {
                    glm::vec4 s = m * glm::vec4(p, 0.0f, 1.0f);
                    cmd.fill.emplace_back(s.x, s.y);
                }
                if (cmd.fill.empty()) continue;
            }
        } else if (typeid(*g) == typeid(Label)) {
            auto* label = static_cast<Label*>(g);
            cmd.kind = UIDrawCommand::Kind::Text;
            cmd.runs = label->Runs();
            // Copied before `finish` changes the colours, because the shadow needs each run's own
            // alpha.
            const std::vector<TextRun> rawRuns = cmd.runs;
            bool visible = false;
            for (TextRun& r : cmd.runs) {
                r.color = finish(r.color);
                visible = visible || (r.color.a > 0.0f && !r.text.empty());
            }
            // One visible run keeps the whole label. When none is visible the shadow is dropped as
            // well.
            if (!visible) continue;
            // The length of the first matrix column is the scale along the label's x axis; this
            // one factor stands for the text in both directions.
            cmd.textScale = glm::length(glm::vec2(m[0]));
            cmd.alignment = label->alignment;
            cmd.wrap = label->wrap;
            cmd.lineSpacing = label->lineSpacing;
            // Pushed before the label so that the shadow lies beneath it, and only after the
            // command is filled in, since ShadowOf copies it whole.
            if (const TextShadow* shadow = go->GetComponent<TextShadow>(); shadow && shadow->enabled())
                out.push_back(ShadowOf(cmd, rawRuns, *shadow, finish, glm::vec2(m[0]), glm::vec2(m[1])));
        } else if (typeid(*g) == typeid(ModelImage)) {
            cmd.kind = UIDrawCommand::Kind::Model;
            cmd.color = finish(g->color);
            if (cmd.color.a <= 0.0f) continue;
        } else {
            continue;
        }
        out.push_back(std::move(cmd));
    }
}

} // namespace Engine
