/*
 * Holds the enum name tables, the text side of labels and the grayscale formula. A label's text is
 * translated once when it wakes; after that Runs builds on ReadingOrderRuns, which splits the text
 * into styled pieces, and rearranges the result only when some piece holds right-to-left letters.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/platform/NameTables.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {

// These tables carry no values, so each must list its names in the order of its enumeration.
constexpr const char* kImageTypes[] = {"Simple", "Sliced", "Tiled", "Filled"};
constexpr const char* kFillMethods[] = {"Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"};
constexpr const char* kTextAnchors[] = {"UpperLeft",  "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                        "MiddleRight", "LowerLeft",  "LowerCenter", "LowerRight"};
constexpr const char* kFontStyles[] = {"Normal", "Bold", "Italic", "BoldAndItalic"};
constexpr const char* kEffectModes[] = {"Grayscale"};

} // namespace

const char* ImageTypeName(ImageType t) { return NameIn(kImageTypes, t); }
bool ImageTypeFromName(std::string_view n, ImageType& out) { return ValueIn(kImageTypes, n, out); }
const char* FillMethodName(FillMethod m) { return NameIn(kFillMethods, m); }
bool FillMethodFromName(std::string_view n, FillMethod& out) { return ValueIn(kFillMethods, n, out); }
const char* TextAnchorName(TextAnchor a) { return NameIn(kTextAnchors, a); }
bool TextAnchorFromName(std::string_view n, TextAnchor& out) { return ValueIn(kTextAnchors, n, out); }
const char* FontStyleName(FontStyle s) { return NameIn(kFontStyles, s); }
bool FontStyleFromName(std::string_view n, FontStyle& out) { return ValueIn(kFontStyles, n, out); }
const char* UIEffectModeName(UIEffectMode m) { return NameIn(kEffectModes, m); }
bool UIEffectModeFromName(std::string_view n, UIEffectMode& out) { return ValueIn(kEffectModes, n, out); }

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Label::Awake() {
    // Overwrites the term with its translation, so the label no longer knows the term afterwards.
    // A term the current language lacks comes back unchanged.
    if (!text.empty()) text = Localization::Get().Translate(text);
}

std::vector<TextRun> Label::Runs() const {
    std::vector<TextRun> runs = ReadingOrderRuns();
    // Right-to-left text is drawn left to right like every run: each run in display
    // order, and the runs of the line from its right end.
    bool rightToLeft = false;
    // One right-to-left run is enough to turn the whole label around; without any, the runs go out
    // untouched.
    for (const TextRun& run : runs) rightToLeft = rightToLeft || HasRightToLeft(run.text);
    if (!rightToLeft) return runs;
    // Both steps are needed: this one orders the letters inside a run, the reversal orders the
    // runs. A Hebrew run followed by a Latin one is drawn Latin first, leaving the Hebrew at the
    // right end where reading starts.
    for (TextRun& run : runs) run.text = ForDisplay(run.text);
    std::reverse(runs.begin(), runs.end());
    return runs;
}

std::vector<TextRun> Label::ReadingOrderRuns() const {
    bool bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
    bool italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
    if (richText) return ParseRichText(text, color, fontSize, bold, italic);
    // An empty plain label yields no runs at all, not one empty run.
    if (text.empty()) return {};
    return {TextRun{text, color, fontSize, bold, italic}};
}

std::string Label::PlainText() const { return richText ? StripRichText(text) : text; }

Color Grayscale(const Color& c, float factor) {
    factor = std::clamp(factor, 0.0f, 1.0f);
    // The weights add up to 1, so a gray colour stays as it is. Pure red has a luma of 0.299; at
    // factor 0.5 it becomes about (0.65, 0.15, 0.15). Alpha is not touched.
    float luma = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    return {c.r + (luma - c.r) * factor, c.g + (luma - c.g) * factor, c.b + (luma - c.b) * factor, c.a};
}

} // namespace Engine
