#pragma once
// Things a finger uses: buttons, toggles and sliders. Pressing in code goes the
// way a finger does: Press() is refused, with the reason in the log, when the
// element or an ancestor is inactive, the element is not interactable, a canvas
// group above it is not interactable or lets fingers pass through, it is on no
// enabled canvas, or interface input is switched off.
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace Engine {

class Graphic;
class RectTransform;

/// Tints of the target graphic by state (multiplied with its colour).
struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
};

class Selectable : public Behaviour, public IPointerDownHandler {
    friend struct UiFields;   // registers the template fields
public:
    bool interactable = true;
    ColorBlock colors;

    /// Usable now: interactable and every canvas group above allows it.
    bool IsInteractable() const;
    /// Why a finger could not use this now; empty when it can.
    std::string PressRefusal() const;
    /// The tint for the current state.
    Color CurrentTint() const;
    bool IsPressed() const { return pressed_; }

    /// The graphic tinted by state (the Graphic on this object unless set).
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* g);

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

protected:
    Selectable() = default;
    void Awake() override;
    /// Logs a refusal and returns false, or returns true.
    bool CheckPress(const char* kind) const;

private:
    Ref<Graphic> targetGraphic_;
    bool pressed_ = false;
};

class Button final : public Selectable, public IPointerClickHandler {
public:
    const char* TypeName() const override { return "Button"; }
    UIEvent<> onClick;

    /// A tap in code: fires onClick once, or is refused (false, reason logged).
    bool Press();
    void OnPointerClick(const PointerEvent& e) override;
};

class Toggle final : public Selectable, public IPointerClickHandler {
    friend struct UiFields;   // registers the template fields
public:
    const char* TypeName() const override { return "Toggle"; }
    UIEvent<bool> onValueChanged;
    /// Shown while on (a check mark).
    Ref<Graphic> graphic;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);
    /// A tap in code: flips the toggle, or is refused.
    bool Press();
    void OnPointerClick(const PointerEvent& e) override;

protected:
    void Awake() override;

private:
    void UpdateGraphic();
    bool isOn_ = false;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
const char* SliderDirectionName(SliderDirection d);
bool SliderDirectionFromName(std::string_view name, SliderDirection& out);

class Slider final : public Selectable, public IDragHandler {
    friend struct UiFields;   // registers the template fields
public:
    const char* TypeName() const override { return "Slider"; }
    UIEvent<float> onValueChanged;
    /// Stretched from the start to the value; the handle sits at the value.
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    SliderDirection direction = SliderDirection::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;

    float value() const { return value_; }
    /// Clamps (and rounds for whole numbers), moves the fill and handle, and
    /// raises onValueChanged when the value changed.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float n);
    /// Moves the fill and handle to the value (after their rectangles changed).
    void UpdateVisuals();

    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

protected:
    void Awake() override;

private:
    float Clamp(float v) const;
    void SetFromScreen(glm::vec2 screen);
    float value_ = 0.0f;
};

} // namespace Engine
