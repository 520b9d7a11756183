#pragma once
// Canvases (the roots the interface is drawn on), canvas groups (alpha and input
// for a whole subtree) and rectangle masks (clipping for a subtree).
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace Engine {

enum class CanvasScaleMode {
    ConstantPixelSize,     // one canvas unit is `constantScaleFactor` screen pixels
    ScaleWithScreenSize,   // scaled so the reference resolution fits the screen
};
const char* CanvasScaleModeName(CanvasScaleMode mode);
bool CanvasScaleModeFromName(std::string_view name, CanvasScaleMode& out);

/// A screen-covering surface for interface elements. Only canvases with no
/// canvas above them are roots; root canvases draw in ascending `sortingOrder`
/// (then creation order), so a higher order is on top.
class Canvas final : public Behaviour {
public:
    Canvas();
    ~Canvas() override;
    const char* TypeName() const override { return "Canvas"; }

    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    /// The design resolution (portrait phone).
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    /// 0 fits the width, 1 the height, in between a blend of the two.
    float matchWidthOrHeight = 0.0f;
    float constantScaleFactor = 1.0f;

    /// Screen pixels per canvas unit for the current screen size.
    float ScaleFactor() const;
    /// The canvas's size in canvas units (the screen divided by the scale factor).
    glm::vec2 Size() const;
    bool IsRootCanvas() const;
    /// Puts the canvas's Transform where the screen is: its origin at the screen's
    /// centre, scaled by the scale factor, so world positions below are pixels.
    void Place() const;

protected:
    void Awake() override { Place(); }
};

/// Alpha, interactivity and raycast blocking for an object and its children.
class CanvasGroup final : public Behaviour {
public:
    const char* TypeName() const override { return "CanvasGroup"; }

    float alpha = 1.0f;
    /// Buttons, toggles and sliders below can be used.
    bool interactable = true;
    /// Fingers hit the elements below (when false they pass through).
    bool blocksRaycasts = true;
    /// Groups further up do not count for this subtree.
    bool ignoreParentGroups = false;
};

/// Clips what its children draw, and where fingers reach them, to its rectangle.
class RectMask final : public Behaviour {
public:
    const char* TypeName() const override { return "RectMask"; }
};

/// What the canvas groups above an object (and on it) add up to.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    /// The object whose group switched interactivity or raycasts off (for messages).
    const GameObject* refusingInteraction = nullptr;
    const GameObject* refusingRaycasts = nullptr;
};
GroupState ComputeGroupState(const GameObject* go);

/// The root canvas above (or on) an object; null when there is none.
Canvas* FindRootCanvas(const GameObject* go);

} // namespace Engine
