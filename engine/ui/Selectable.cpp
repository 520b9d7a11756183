/*
 * Tracks presses on interface elements, works out their tint and turns taps and drags into button,
 * toggle and slider events. Taps and presses from code share one path: OnPointerClick calls Press,
 * which acts only if CheckPress finds no reason to refuse. A slider turns the finger's position
 * into a fraction of its range and passes it to SetValue. Toggle and Slider store the new value,
 * update their visuals and raise the event last, so listeners see the finished state.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace Engine {

namespace {
// Kept in the order of the SliderDirection enumerators, as nothing else here ties a name to its
// value.
constexpr const char* kDirections[] = {"LeftToRight", "RightToLeft", "BottomToTop", "TopToBottom"};
} // namespace

const char* SliderDirectionName(SliderDirection d) { return NameIn(kDirections, d); }
bool SliderDirectionFromName(std::string_view name, SliderDirection& out) {
    return ValueIn(kDirections, name, out);
}

// --- Selectable -----------------------------------------------------------------------

void Selectable::Awake() {
    // A graphic set before Awake is kept. Going through SetTargetGraphic also links tintSource,
    // which drawing reads to find the tint.
    if (!targetGraphic_) SetTargetGraphic(GetComponent<Graphic>());
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = targetGraphic_.Get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::SetTargetGraphic(Graphic* g) {
    // The old graphic is released only if it still points here; another selectable may have
    // claimed it since, and that link must stay.
    if (Graphic* old = targetGraphic_.Get(); old && old->tintSource == this) old->tintSource = nullptr;
    targetGraphic_ = g;
    if (g) g->tintSource = this;
}

bool Selectable::IsInteractable() const { return interactable && ComputeGroupState(gameObject()).interactable; }

// Returns the first reason found. The destroyed check comes first because later ones read the game
// object. This covers more than IsInteractable, which looks only at the flag and the canvas
// groups.
std::string Selectable::PressRefusal() const {
    if (IsDestroyed()) return "it is destroyed";
    if (!UISystem::Get().InputEnabled()) return "interface input is switched off";
    const GameObject* go = gameObject();
    if (!go->activeInHierarchy()) {
        const GameObject* inactive = go;
        // Finds the nearest object that is itself switched off, so when both the element and its
        // parent are off the element is the one reported.
        for (const GameObject* g = go; g; g = g->ParentObject())
            if (!g->activeSelf()) {
                inactive = g;
                break;
            }
        return inactive == go ? "it is inactive" : "its ancestor '" + inactive->name() + "' is inactive";
    }
    if (!enabled()) return "it is disabled";
    if (!interactable) return "it is not interactable";
    GroupState groups = ComputeGroupState(go);
    // ComputeGroupState must name the refusing group whenever it clears a flag, since the name is
    // read without a null check; the same holds for raycasts below.
    if (!groups.interactable)
        return "the canvas group on '" + groups.refusingInteraction->name() + "' is not interactable";
    if (!groups.blocksRaycasts)
        return "the canvas group on '" + groups.refusingRaycasts->name() + "' lets fingers pass through";
    Canvas* canvas = FindRootCanvas(go);
    if (!canvas) return "it is on no canvas";
    if (!canvas->enabled()) return "its canvas '" + canvas->gameObject()->name() + "' is disabled";
    return {};
}

bool Selectable::CheckPress(const char* kind) const {
    std::string why = PressRefusal();
    if (why.empty()) return true;
    LogInfo(std::string(kind) + " '" + GetName() + "': press refused: " + why);
    return false;
}

Color Selectable::CurrentTint() const {
    // Disabled wins over pressed, so an element switched off while held shows its disabled tint at
    // once.
    if (!IsInteractable()) return colors.disabledColor;
    if (pressed_) return colors.pressedColor;
    return colors.normalColor;
}

void Selectable::OnPointerDown(const PointerEvent&) {
    if (IsInteractable()) pressed_ = true;
}

// Clears the flag without asking IsInteractable; otherwise an element disabled during a press
// would stay pressed.
void Selectable::OnPointerUp(const PointerEvent&) { pressed_ = false; }

// --- Button ---------------------------------------------------------------------------

bool Button::Press() {
    if (!CheckPress("Button")) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEvent&) { Press(); }

// --- Toggle ---------------------------------------------------------------------------

void Toggle::Awake() {
    Selectable::Awake();
    UpdateGraphic();
}

void Toggle::SetIsOn(bool value) {
    if (isOn_ == value) return;
    isOn_ = value;
    UpdateGraphic();
    onValueChanged.Invoke(isOn_);
}

// Refreshes the graphic even when the value is the same, unlike SetIsOn.
void Toggle::SetIsOnWithoutNotify(bool value) {
    isOn_ = value;
    UpdateGraphic();
}

void Toggle::UpdateGraphic() {
    Graphic* g = graphic.Get();
    if (!g) return;
    // The on look is the graphic with what is drawn on it (a switch's knob): an off switch
    // showing the on knob beside the off one reads as neither.
    for (Graphic* part : g->GetComponentsInChildren<Graphic>(true)) part->SetEnabled(isOn_);
}

bool Toggle::Press() {
    if (!CheckPress("Toggle")) return false;
    SetIsOn(!isOn_);
    return true;
}

void Toggle::OnPointerClick(const PointerEvent&) { Press(); }

// --- Slider ---------------------------------------------------------------------------

void Slider::Awake() {
    Selectable::Awake();
    // Brings a stored value into the range before it is first shown, without raising
    // onValueChanged.
    value_ = Clamp(value_);
    UpdateVisuals();
}

// Orders the bounds first, as std::clamp needs, so minValue may be above maxValue. NaN becomes the
// lower bound, because clamp would let it through.
float Slider::Clamp(float v) const {
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

void Slider::SetValue(float v) {
    float old = value_;
    value_ = Clamp(v);
    UpdateVisuals();
    // Compares after clamping: in a range of 0 to 1 starting from 0, setting 1.5 and then 2 stores
    // 1 both times and notifies once.
    if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) {
    value_ = Clamp(v);
    UpdateVisuals();
}

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero. Reversed bounds work: from 10 to 0, a value of 7.5 gives
    // 0.25.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * std::clamp(n, 0.0f, 1.0f)); }

// Changes only the anchors along the slider's axis. At 0.25, LeftToRight fills 0 to 0.25 with the
// handle at 0.25; RightToLeft fills 0.75 to 1 with the handle at 0.75.
void Slider::UpdateVisuals() {
    float n = normalizedValue();
    bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    if (RectTransform* fill = fillRect.Get()) {
        glm::vec2 mn = fill->anchorMin(), mx = fill->anchorMax();
        if (reverse) {
            mn[axis] = 1.0f - n;
            mx[axis] = 1.0f;
        } else {
            mn[axis] = 0.0f;
            mx[axis] = n;
        }
        fill->SetAnchors(mn, mx);
    }
    if (RectTransform* handle = handleRect.Get()) {
        glm::vec2 mn = handle->anchorMin(), mx = handle->anchorMax();
        mn[axis] = mx[axis] = reverse ? 1.0f - n : n;
        handle->SetAnchors(mn, mx);
    }
}

void Slider::SetFromScreen(glm::vec2 screen) {
    // The value follows the finger along the area the fill moves in.
    RectTransform* area = nullptr;
    // The fill's anchors are fractions of its parent, so that rectangle is measured first; the
    // slider's own serves when there is no fill or the parent has no rectangle.
    if (RectTransform* fill = fillRect.Get())
        if (Transform* p = fill->transform()->parent()) area = p->gameObject()->GetComponent<RectTransform>();
    if (!area) area = GetComponent<RectTransform>();
    if (!area) return;
    glm::vec2 local;
    if (!area->ScreenToLocalPoint(screen, local)) return;
    UIRect r = area->rect();
    int axis = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft ? 0 : 1;
    float len = r.Size()[axis];
    if (len <= 0) return;
    // With the area starting at -100 and 200 long, a local position of 50 gives 0.75, or 0.25 when
    // reversed. Positions past the ends are clamped by SetNormalizedValue.
    float n = (local[axis] - r.min[axis]) / len;
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    // The value jumps to the finger at once, so a tap without a drag sets it too.
    if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::OnDrag(const PointerEvent& e) {
    // Asked again on each move, so a slider disabled in mid-drag stops following.
    if (IsInteractable()) SetFromScreen(e.position);
}

} // namespace Engine
