// The interface components' template fields: what a scene or template may set,
// and what Instantiate copies.
#include "engine/ui/Canvas.h"
#include "engine/ui/FieldHelpers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ModelImage.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScreenPager.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/View.h"

namespace Engine {

namespace detail {

// The JSON kind alone decides the C++ type stored in `out`, so 3 becomes an int while 3.0 becomes
// a float. The integer test has to come before the general number test, because is_number() is
// also true for integers and would turn them into floats. Null, arrays and objects fail, and on
// failure `out` keeps what it held.
bool ReadCallArgument(const Json& j, std::any& out, const ReadScope& s) {
    if (j.is_boolean()) out = j.get<bool>();
    else if (j.is_number_integer()) {
        long long v = j.get<long long>();
        // The value is read as long long first so that this check can see it before it is
        // narrowed. 3000000000, for example, is above the int maximum of 2147483647 and is
        // reported as an error instead of wrapping to a negative number.
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            return s.Fail("integer " + DescribeJson(j) + " is out of range");
        out = static_cast<int>(v);
    } else if (j.is_number()) out = j.get<float>();
    else if (j.is_string()) out = j.get<std::string>();
    else return s.Fail("expected a boolean, a number or a string, got " + DescribeJson(j));
    return true;
}

// The counterpart of ReadCallArgument, covering the same four types. typeid compares exactly, with
// no conversions, so each any_cast below it cannot throw. An empty any, or one that holds another
// type such as double or const char*, is written as null. A type added to the reader needs a
// branch here as well.
OrderedJson WriteCallArgument(const std::any& a) {
    if (a.type() == typeid(bool)) return std::any_cast<bool>(a);
    if (a.type() == typeid(int)) return std::any_cast<int>(a);
    if (a.type() == typeid(float)) return std::any_cast<float>(a);
    if (a.type() == typeid(std::string)) return std::any_cast<std::string>(a);
    return nullptr;
}

} // namespace detail

// Describes a ColorBlock as pairs of a data key and a member pointer. This lets the `colors` field
// of Button, Toggle and Slider be handled as a nested record.
template <>
struct RecordFields<ColorBlock> {
    // The tuple is a function-local static, built on the first call and kept until the program
    // ends. The returned reference therefore stays valid, and a call made during static
    // initialization still finds it complete.
    static const auto& Members() {
        static const auto m = std::make_tuple(Member("normalColor", &ColorBlock::normalColor),
                                              Member("pressedColor", &ColorBlock::pressedColor),
                                              Member("disabledColor", &ColorBlock::disabledColor));
        return m;
    }
};

// The record behind `showTransition` and `hideTransition` of the views. `ease` is an enum, so it
// is given name pairs made from EaseName and appears in data by name, not by number.
template <>
struct RecordFields<ViewTransition> {
    static const auto& Members() {
        static const auto m = std::make_tuple(
            Member("fade", &ViewTransition::fade), Member("scaleFrom", &ViewTransition::scaleFrom),
            Member("moveFrom", &ViewTransition::moveFrom), Member("duration", &ViewTransition::duration),
            Member("ease", &ViewTransition::ease, NamePairs(&EaseName)));
        return m;
    }
};

// Binds each component type to its data name and its fields. The strings are the keys used by
// scenes and templates, so renaming a C++ member is harmless while changing a string breaks
// existing data.
struct UiFields {
    static bool Register() {
        using namespace FieldDecls;
        // Here and further down, members ending in an underscore are bound directly under a key
        // without it. The pointer refers to the stored value, not to a setter such as
        // SetAnchoredPosition.
        ComponentRegistry::Register<RectTransform>(
            "RectTransform", field(&RectTransform::anchorMin_, "anchorMin"), field(&RectTransform::anchorMax_, "anchorMax"),
            field(&RectTransform::pivot_, "pivot"), field(&RectTransform::anchoredPosition_, "anchoredPosition"),
            field(&RectTransform::sizeDelta_, "sizeDelta"));
        ComponentRegistry::Register<Canvas>(
            "Canvas", field(&Canvas::sortingOrder, "sortingOrder"),
            field(&Canvas::scaleMode, "scaleMode", NamePairs(&CanvasScaleModeName)),
            field(&Canvas::referenceResolution, "referenceResolution"),
            field(&Canvas::matchWidthOrHeight, "matchWidthOrHeight"),
            field(&Canvas::constantScaleFactor, "constantScaleFactor"));
        ComponentRegistry::Register<CanvasGroup>(
            "CanvasGroup", field(&CanvasGroup::alpha, "alpha"), field(&CanvasGroup::interactable, "interactable"),
            field(&CanvasGroup::blocksRaycasts, "blocksRaycasts"),
            field(&CanvasGroup::ignoreParentGroups, "ignoreParentGroups"));
        // Has no fields to set, but still needs its name registered.
        ComponentRegistry::Register<RectMask>("RectMask");
        // The member `type` goes by the key "imageType", the one key here that differs from its
        // member by more than an underscore. `color` and `raycastTarget` are listed again for
        // ModelImage and Label, so a new field shared by graphics has to be added to each of these
        // registrations.
        ComponentRegistry::Register<Image>(
            "Image", field(&Image::color, "color"), field(&Image::raycastTarget, "raycastTarget"),
            field(&Image::sprite, "sprite"), field(&Image::type, "imageType", NamePairs(&ImageTypeName)),
            field(&Image::fillMethod, "fillMethod", NamePairs(&FillMethodName)),
            field(&Image::fillOrigin, "fillOrigin"), field(&Image::fillAmount, "fillAmount"),
            field(&Image::fillClockwise, "fillClockwise"), field(&Image::preserveAspect, "preserveAspect"));
        ComponentRegistry::Register<ModelImage>(
            "ModelImage", field(&ModelImage::color, "color"), field(&ModelImage::raycastTarget, "raycastTarget"),
            field(&ModelImage::yaw, "yaw"), field(&ModelImage::pitch, "pitch"), field(&ModelImage::padding, "padding"));
        ComponentRegistry::Register<Label>(
            "Label", field(&Label::color, "color"), field(&Label::raycastTarget, "raycastTarget"),
            field(&Label::text, "text"), field(&Label::fontSize, "fontSize"),
            field(&Label::fontStyle, "fontStyle", NamePairs(&FontStyleName)),
            field(&Label::alignment, "alignment", NamePairs(&TextAnchorName)), field(&Label::richText, "richText"),
            field(&Label::wrap, "wrap"), field(&Label::lineSpacing, "lineSpacing"));
        ComponentRegistry::Register<TextShadow>(
            "TextShadow", field(&TextShadow::effectColor, "effectColor"),
            field(&TextShadow::effectDistance, "effectDistance"));
        ComponentRegistry::Register<UIEffect>(
            "UIEffect", field(&UIEffect::effectMode, "effectMode", NamePairs(&UIEffectModeName)),
            field(&UIEffect::effectFactor, "effectFactor"));
        ComponentRegistry::Register<Button>(
            "Button", field(&Button::interactable, "interactable"), field(&Button::colors, "colors"),
            field(&Button::targetGraphic_, "targetGraphic"), field(&Button::onClick, "onClick"));
        // Two graphics with separate keys: "targetGraphic" is the one Button and Slider also have,
        // while "graphic" exists only on Toggle.
        ComponentRegistry::Register<Toggle>(
            "Toggle", field(&Toggle::interactable, "interactable"), field(&Toggle::colors, "colors"),
            field(&Toggle::targetGraphic_, "targetGraphic"), field(&Toggle::isOn_, "isOn"),
            field(&Toggle::graphic, "graphic"), field(&Toggle::onValueChanged, "onValueChanged"));
        // "value" binds the stored `value_`, next to the limits and `wholeNumbers` as independent
        // fields. This differs from the SliderValue tween, which goes through SetValue.
        ComponentRegistry::Register<Slider>(
            "Slider", field(&Slider::interactable, "interactable"), field(&Slider::colors, "colors"),
            field(&Slider::targetGraphic_, "targetGraphic"), field(&Slider::fillRect, "fillRect"),
            field(&Slider::handleRect, "handleRect"),
            field(&Slider::direction, "direction", NamePairs(&SliderDirectionName)),
            field(&Slider::minValue, "minValue"), field(&Slider::maxValue, "maxValue"),
            field(&Slider::wholeNumbers, "wholeNumbers"), field(&Slider::value_, "value"),
            field(&Slider::onValueChanged, "onValueChanged"));
        // Both view types go through RegisterView, so they share one list of view fields. Popup
        // only adds its own two after them.
        RegisterView<View>("View");
        RegisterView<Popup>("Popup", field(&Popup::popupName, "popupName"),
                            field(&Popup::destroyWhenHidden, "destroyWhenHidden"));
        ComponentRegistry::Register<ScreenPager>(
            "ScreenPager", field(&ScreenPager::content, "content"), field(&ScreenPager::startingPage, "startingPage"),
            field(&ScreenPager::horizontal, "horizontal"), field(&ScreenPager::transitionDuration, "transitionDuration"),
            field(&ScreenPager::swipeThreshold, "swipeThreshold"), field(&ScreenPager::unscaledTime, "unscaledTime"),
            field(&ScreenPager::onPageChanged, "onPageChanged"));
        // The result carries no information; it exists so that the call can initialize a constant.
        return true;
    }

    // V must be View or derive from it, because the shared member pointers are taken from View. A
    // field added to this list becomes available to both View and Popup at once. `extra` holds
    // ready-made field declarations for V's own members and may be empty, as it is for View.
    template <class V, class... Extra>
    static void RegisterView(const char* name, Extra&&... extra) {
        using namespace FieldDecls;
        ComponentRegistry::Register<V>(
            name, field(&View::showTransition, "showTransition"), field(&View::hideTransition, "hideTransition"),
            field(&View::unscaledTime, "unscaledTime"), field(&View::deactivateWhenHidden, "deactivateWhenHidden"),
            field(&View::onShowStarted, "onShowStarted"), field(&View::onShowFinished, "onShowFinished"),
            field(&View::onHideStarted, "onHideStarted"), field(&View::onHideFinished, "onHideFinished"),
            field(&View::onVisibilityChanged, "onVisibilityChanged"), std::forward<Extra>(extra)...);
    }
};

namespace {
// Initializing this constant runs the registration during static initialization, before main in an
// ordinary program. The order relative to other source files is unspecified, so Register must not
// depend on their globals being ready. Nothing reads the constant, hence maybe_unused.
[[maybe_unused]] const bool kUiFieldsRegistered = UiFields::Register();
}

} // namespace Engine
