#pragma once
// Draws the interface model with Dear ImGui's draw lists: images as coloured
// (and filled) shapes, labels laid out run by run with their rich-text styles.
// Interface screen positions have the origin at the bottom left; ImGui's at
// the top left, so every y is flipped here.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UISystem.h"

struct ImDrawList;
struct ImFont;
struct ImGuiIO;

namespace Render {

class ModelViews;

/// The fonts labels use; bold falls back to a doubled regular when there is no bold face.
struct UiFonts {
    ImFont* regular = nullptr;
    ImFont* bold = nullptr;
    /// Adds ImGui's own font (developer panels) and the label fonts (a TrueType
    /// face from the system when there is one, else the built-in font scaled).
    static UiFonts Load(ImGuiIO& io);
};

/// Runs laid out in lines, in the units their sizes are given in.
struct TextBlock {
    struct Piece {
        std::string text;
        const Engine::TextRun* run;
        ImFont* font;
        float size, w;
        bool space;
    };
    struct Line {
        std::vector<Piece> pieces;
        float w = 0, h = 0;
    };
    std::vector<Line> lines;
    float height = 0;   ///< the lines' heights (with the line spacing) summed
    float Widest() const;
};

/// Lays `runs` out in lines with `fonts`, their sizes scaled by `scale`, wrapping at
/// `width` when `wrap` (a word longer than the width still gets a line of its own).
TextBlock LayOutText(const UiFonts& fonts, const std::vector<Engine::TextRun>& runs, float scale, float width, bool wrap,
                     float lineSpacing);

class UiRenderer {
public:
    explicit UiRenderer(UiFonts fonts) : fonts_(fonts) {}
    /// Adds the commands to `list` for a screen of `screen` pixels; ImGui's units
    /// are `pixelsPerUnit` pixels (its framebuffer scale).
    /// Model viewports take their textures from `models` (none drawn without it).
    void Emit(ImDrawList* list, const std::vector<Engine::UIDrawCommand>& commands, glm::ivec2 screen,
              float pixelsPerUnit = 1.0f, const ModelViews* models = nullptr) const;

private:
    void EmitText(ImDrawList* list, const Engine::UIDrawCommand& cmd, float screenHeight, float k) const;
    UiFonts fonts_;
};

} // namespace Render
