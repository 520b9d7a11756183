#pragma once
// Things the interface draws: images (coloured rectangles with an optional fill)
// and labels (text with the rich-text subset), and the grayscale effect.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Color.h"
#include "engine/ui/RichText.h"

namespace Engine {

class RectTransform;
class Selectable;

class Graphic : public Behaviour {
public:
    Color color = Color::White();
    /// Fingers hit this graphic (and so the button or pager it belongs to).
    bool raycastTarget = true;

    RectTransform* rectTransform() const;
    /// The selectable whose state tints this graphic (set by the selectable).
    Ref<Selectable> tintSource;

protected:
    Graphic() = default;
};

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
const char* ImageTypeName(ImageType type);
bool ImageTypeFromName(std::string_view name, ImageType& out);
const char* FillMethodName(FillMethod method);
bool FillMethodFromName(std::string_view name, FillMethod& out);

/// Fill origins by method: horizontal Left 0, Right 1; vertical Bottom 0, Top 1;
/// radial 90 BottomLeft 0, TopLeft 1, TopRight 2, BottomRight 3; radial 180
/// Bottom 0, Left 1, Top 2, Right 3; radial 360 Bottom 0, Right 1, Top 2, Left 3.
namespace FillOrigin {
enum : int { Left = 0, Right = 1 };
enum : int { Bottom = 0, Top = 1 };
enum : int { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };
enum : int { Radial180Bottom = 0, Radial180Left = 1, Radial180Top = 2, Radial180Right = 3 };
enum : int { Radial360Bottom = 0, Radial360Right = 1, Radial360Top = 2, Radial360Left = 3 };
} // namespace FillOrigin

class Image final : public Graphic {
public:
    const char* TypeName() const override { return "Image"; }

    /// The sprite's name (the desktop renderer draws a coloured rectangle).
    std::string sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    /// 0..1 of the image shown when the type is Filled (clamped when drawn).
    float fillAmount = 1.0f;
    bool fillClockwise = true;
    bool preserveAspect = false;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };
enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
const char* TextAnchorName(TextAnchor anchor);
bool TextAnchorFromName(std::string_view name, TextAnchor& out);
const char* FontStyleName(FontStyle style);
bool FontStyleFromName(std::string_view name, FontStyle& out);

/// A text label. With `richText` the tags of RichText.h style parts of it.
/// Labels do not catch fingers unless `raycastTarget` is set, so floating texts
/// never swallow a tap meant for the game.
class Label final : public Graphic {
public:
    Label() { raycastTarget = false; }
    const char* TypeName() const override { return "Label"; }
    /// A text placed in a scene or template is a term: it shows in the current language
    /// from the moment the label wakes (texts the code writes later go through the
    /// game's localization controller).
    void Awake() override;

    std::string text;
    /// Font size in canvas units.
    float fontSize = 36.0f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool richText = true;
    /// Wraps at the rectangle's width (else runs past it).
    bool wrap = true;
    float lineSpacing = 1.0f;

    /// The text split into styled runs (one run when rich text is off), in display order:
    /// right-to-left text comes reordered for a renderer that draws left to right.
    std::vector<TextRun> Runs() const;
    /// The same runs as they read.
    std::vector<TextRun> ReadingOrderRuns() const;
    /// The text as shown, tags removed.
    std::string PlainText() const;
};

/// A drop shadow under the label on the same object: the same text, drawn first
/// in `effectColor`, moved by `effectDistance` canvas units (x right, y up). Being
/// the label's own text it always reads what the label reads.
class TextShadow final : public Behaviour {
public:
    const char* TypeName() const override { return "TextShadow"; }
    Color effectColor{0.0f, 0.0f, 0.0f, 0.5f};
    glm::vec2 effectDistance{3.0f, -3.0f};
};

enum class UIEffectMode { Grayscale };
const char* UIEffectModeName(UIEffectMode mode);
bool UIEffectModeFromName(std::string_view name, UIEffectMode& out);

/// Turns the graphic on the same object gray: 0 is full colour, 1 fully gray.
class UIEffect final : public Behaviour {
public:
    const char* TypeName() const override { return "UIEffect"; }
    UIEffectMode effectMode = UIEffectMode::Grayscale;
    float effectFactor = 0.0f;
};

/// A colour with `factor` (0..1) of its saturation taken away.
Color Grayscale(const Color& c, float factor);

} // namespace Engine
