#pragma once
// The interface as a whole: the one switch for all interface input, fingers
// (pointer events routed to buttons, sliders and pagers), the "is this finger
// over the interface" answer for touch input, and the flat list of what to
// draw, in order, for a renderer.
//
// It is a system of the frame: in the input phase, just before touch input
// delivers the frame's fingers, it lays the canvases out for the screen and
// makes sure touch input passes it every finger (again after touch input was
// reset). It answers touch input's "is this over the interface" from the moment
// it is made; after touch input is reset that answer is back with ConnectTouch
// (or Reset), so a test's own answer set after a reset stays in place.
// Screen positions are pixels with the origin at the bottom left, +Y up; the
// screen's size is Screen's.
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Color.h"
#include "engine/core/Object.h"
#include "engine/core/Systems.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"

namespace Engine {

class Behaviour;
class Canvas;
class GameObject;

/// One thing to draw, already placed on the screen with its final colours.
struct UIDrawCommand {
    /// Model: a ModelImage's 3D viewport (the source), tinted by `color`.
    enum class Kind { Quad, Text, Model };
    Kind kind = Kind::Quad;
    /// Screen corners: bottom left, top left, top right, bottom right.
    glm::vec2 corners[4]{};
    /// Quads: the colour (tints, groups and grayscale applied).
    Color color;
    /// Quads: the visible part of a filled image as a fan around its first point,
    /// in screen pixels; empty when the whole quad shows.
    std::vector<glm::vec2> fill;
    bool filled = false;   // a filled image (an empty `fill` then means nothing shows)
    std::string sprite;
    /// Texts: styled runs (sizes in canvas units), their scale to screen pixels,
    /// the placement in the rectangle.
    std::vector<TextRun> runs;
    float textScale = 1.0f;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool wrap = true;
    float lineSpacing = 1.0f;
    /// A screen rectangle to clip to (masks).
    bool clipped = false;
    UIRect clip;
    const Graphic* source = nullptr;
};

struct UIRaycastHit {
    Graphic* graphic = nullptr;
    GameObject* gameObject = nullptr;
};

class UISystem final : public ISystem {
public:
    /// The one interface system; registers itself with the frame loop on first use.
    static UISystem& Get();

    const char* SystemName() const override { return "UI"; }
    void OnInput() override;

    // --- Screen -------------------------------------------------------------------
    /// Sets Screen's size and lays the canvases out for it.
    void SetScreenSize(int width, int height);
    glm::ivec2 ScreenSize() const;

    /// Makes touch input ask this system whether a point is over the interface
    /// and pass it every finger.
    void ConnectTouch();

    // --- The input switch ------------------------------------------------------------
    /// Switching off drops fingers that are down (no click follows) and refuses presses.
    void SetInputEnabled(bool enabled);
    bool InputEnabled() const { return inputEnabled_; }

    // --- Fingers -----------------------------------------------------------------------
    void PointerDown(int fingerId, glm::vec2 screen);
    void PointerMove(int fingerId, glm::vec2 screen);
    void PointerUp(int fingerId, glm::vec2 screen);
    /// Pixels a finger moves before a press becomes a drag.
    float dragThreshold = 10.0f;

    /// The topmost graphic that catches fingers at this point (regardless of the
    /// input switch: this is about what is on the screen).
    bool Raycast(glm::vec2 screen, UIRaycastHit* hit = nullptr);
    bool IsPointerOverUI(glm::vec2 screen) { return Raycast(screen); }
    /// Whether the finger, at its last known position, is over the interface.
    bool IsFingerOverUI(int fingerId);

    // --- Layout and drawing -------------------------------------------------------------------
    /// Root canvases in drawing order (bottom first).
    std::vector<Canvas*> RootCanvases() const;
    /// Places every canvas for the screen and brings each rectangle's Transform up to date.
    void UpdateLayout();
    /// Everything to draw this frame, bottom first (clears `out`).
    void BuildDrawList(std::vector<UIDrawCommand>& out);

    /// Back to the start state, with the phone's screen (tests).
    void Reset();

private:
    UISystem() = default;
    struct Pointer {
        glm::vec2 position{0.0f}, pressPosition{0.0f};
        Ref<Behaviour> press, click, drag;
        bool dragging = false;
        bool eligibleForClick = true;
    };
    struct Element {
        Graphic* graphic;
        RectTransform* rect;
        glm::vec2 size;
        std::array<glm::vec2, 4> corners;
        float alpha;
        float gray;
        bool blocksRaycasts;
        bool clipped;
        UIRect clip;
    };
    void Collect(std::vector<Element>& out);
    void CancelPointers();
    void Subscribe();
    PointerEvent Event(int fingerId, const Pointer& p, glm::vec2 delta) const;

    bool inputEnabled_ = true;
    int touchSubscriptions_[3] = {0, 0, 0};
    std::map<int, Pointer> pointers_;
    std::map<int, glm::vec2> lastPositions_;
    std::vector<Element> scratch_;

    // What the last layout pass was made for: a pass with the same inputs would
    // write nothing (each rectangle already stands where its parent puts it).
    struct LayoutInputs {
        uint64_t rectangles = ~0ull, hierarchy = ~0ull;
        std::vector<std::pair<const Canvas*, glm::vec2>> canvases;
        bool operator==(const LayoutInputs&) const = default;
    };
    LayoutInputs laidOut_;
    LayoutInputs scratchInputs_;
};

} // namespace Engine
