#include "render/UiRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include <imgui.h>

#include "render/ModelViews.h"

namespace Render {

using namespace Engine;

namespace {

ImU32 ToImColor(const Color& c) {
    auto q = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return IM_COL32(q(c.r), q(c.g), q(c.b), q(c.a));
}

// Label faces rendered large so scaled text stays smooth.
constexpr float kLabelFontPixels = 48.0f;

const ImWchar* LabelGlyphRanges() {
    static ImVector<ImWchar> ranges;
    if (ranges.empty()) {
        ImFontGlyphRangesBuilder b;
        b.AddRanges(ImGui::GetIO().Fonts->GetGlyphRangesDefault());
        // The scripts the game's languages need: Latin Extended-A (Turkish), Cyrillic, Hebrew.
        static const ImWchar kLanguages[] = {0x0100, 0x017F, 0x0400, 0x04FF, 0x0590, 0x05FF, 0};
        b.AddRanges(kLanguages);
        b.AddChar(0x221E);   // the infinity sign of unlimited timers
        b.AddChar(0x2026);   // ellipsis
        b.AddChar(0x00D7);   // multiplication sign
        b.AddChar(0x25B6);   // the play mark of rewarded-video buttons
        b.AddChar(0x2699);   // the settings gear
        b.AddChar(0x2716);   // the failure cross
        b.AddChar(0x2714);   // the check mark of finished challenges and claimed days
        b.BuildRanges(&ranges);
    }
    return ranges.Data;
}

ImFont* TryFont(ImGuiIO& io, const char* const* candidates) {
    for (const char* const* p = candidates; *p; ++p) {
        std::error_code ec;
        if (std::filesystem::exists(*p, ec)) {
            ImFontConfig cfg;
            cfg.OversampleH = 2;
            if (ImFont* f = io.Fonts->AddFontFromFileTTF(*p, kLabelFontPixels, &cfg, LabelGlyphRanges())) return f;
        }
    }
    return nullptr;
}

// Sprites with a shape of their own: "Rounded" (corners of a fifth of the short
// side, at most 40 units), "Pill" (half-circle ends) and "Circle". Any other
// sprite, or a rotated quad, is drawn as the plain rectangle.
float CornerRadius(const std::string& sprite, float w, float h) {
    const float shortSide = std::min(w, h);
    if (sprite == "Rounded") return std::min(shortSide * 0.2f, 48.0f);
    if (sprite == "Pill" || sprite == "Circle") return shortSide * 0.5f;
    return 0.0f;
}

bool AxisAligned(const UIDrawCommand& c) {
    return std::abs(c.corners[0].x - c.corners[1].x) < 0.5f && std::abs(c.corners[1].y - c.corners[2].y) < 0.5f;
}

} // namespace

UiFonts UiFonts::Load(ImGuiIO& io) {
    UiFonts f;
    io.Fonts->AddFontDefault();   // first: the developer panels' font
    const char* regular[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", nullptr};
    const char* bold[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", nullptr};
    f.regular = TryFont(io, regular);
    f.bold = f.regular ? TryFont(io, bold) : nullptr;
    if (!f.regular) f.regular = io.Fonts->Fonts[0];   // the built-in font, scaled
    io.Fonts->Build();
    return f;
}

void UiRenderer::Emit(ImDrawList* list, const std::vector<UIDrawCommand>& commands, glm::ivec2 screen,
                      float pixelsPerUnit, const ModelViews* models) const {
    const float H = static_cast<float>(screen.y);
    const float k = pixelsPerUnit > 0 ? 1.0f / pixelsPerUnit : 1.0f;
    auto P = [H, k](glm::vec2 p) { return ImVec2(p.x * k, (H - p.y) * k); };
    // Crisp edges: the interface is made of rectangles that meet exactly.
    const ImDrawListFlags saved = list->Flags;
    list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
    for (const UIDrawCommand& c : commands) {
        if (c.clipped) list->PushClipRect(P({c.clip.min.x, c.clip.max.y}), P({c.clip.max.x, c.clip.min.y}), true);
        if (c.kind == UIDrawCommand::Kind::Quad) {
            ImU32 col = ToImColor(c.color);
            const ImVec2 a = P(c.corners[1]), b = P(c.corners[3]);   // top left, bottom right
            const float radius = AxisAligned(c) ? CornerRadius(c.sprite, std::abs(b.x - a.x), std::abs(b.y - a.y)) : 0.0f;
            if (!c.filled && radius > 0.0f) {
                list->Flags |= ImDrawListFlags_AntiAliasedFill;   // curved edges want smoothing
                if (c.sprite == "Circle" && std::abs(std::abs(b.x - a.x) - std::abs(b.y - a.y)) < 1.0f)
                    list->AddCircleFilled(ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f), radius, col, 64);
                else
                    list->AddRectFilled(ImVec2(std::min(a.x, b.x), std::min(a.y, b.y)),
                                        ImVec2(std::max(a.x, b.x), std::max(a.y, b.y)), col, radius);
                list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
            } else if (c.filled && c.sprite == "Circle" && c.fill.size() >= 3 &&
                       glm::distance(c.fill[0], (c.corners[0] + c.corners[2]) * 0.5f) < 1.0f) {
                // A radial fill of a disc: the fan's rim is pushed out to the circle,
                // in small steps so the arc stays round.
                const glm::vec2 centre = (c.corners[0] + c.corners[2]) * 0.5f;
                const float r = std::min(std::abs(c.corners[2].x - c.corners[0].x), std::abs(c.corners[2].y - c.corners[0].y)) * 0.5f;
                auto onCircle = [&](glm::vec2 p) {
                    const glm::vec2 d = p - centre;
                    const float len = glm::length(d);
                    return len > 1e-4f ? centre + d * (r / len) : p;
                };
                list->Flags |= ImDrawListFlags_AntiAliasedFill;
                for (size_t i = 1; i + 1 < c.fill.size(); ++i) {
                    constexpr int kSteps = 8;
                    for (int s = 0; s < kSteps; ++s) {
                        const glm::vec2 p0 = glm::mix(c.fill[i], c.fill[i + 1], float(s) / kSteps);
                        const glm::vec2 p1 = glm::mix(c.fill[i], c.fill[i + 1], float(s + 1) / kSteps);
                        list->AddTriangleFilled(P(c.fill[0]), P(onCircle(p0)), P(onCircle(p1)), col);
                    }
                }
                list->Flags &= ~ImDrawListFlags_AntiAliasedFill;
            } else if (!c.filled) {
                list->AddQuadFilled(P(c.corners[0]), P(c.corners[1]), P(c.corners[2]), P(c.corners[3]), col);
            } else {
                for (size_t i = 1; i + 1 < c.fill.size(); ++i) list->AddTriangleFilled(P(c.fill[0]), P(c.fill[i]), P(c.fill[i + 1]), col);
            }
        } else if (c.kind == UIDrawCommand::Kind::Model) {
            // The viewport's texture, its bottom row at the rectangle's bottom.
            if (const GLuint tex = models ? models->Texture(c.source) : 0)
                list->AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), P(c.corners[0]),
                                   P(c.corners[1]), P(c.corners[2]), P(c.corners[3]), ImVec2(0, 0), ImVec2(0, 1),
                                   ImVec2(1, 1), ImVec2(1, 0), ToImColor(c.color));
        } else {
            EmitText(list, c, H, k);
        }
        if (c.clipped) list->PopClipRect();
    }
    list->Flags = saved;
}

float TextBlock::Widest() const {
    float w = 0;
    for (const Line& l : lines) w = std::max(w, l.w);
    return w;
}

TextBlock LayOutText(const UiFonts& fonts, const std::vector<TextRun>& runs, float scale, float width, bool wrap,
                     float lineSpacing) {
    using Piece = TextBlock::Piece;
    TextBlock block;
    if (!fonts.regular) return block;
    std::vector<TextBlock::Line>& lines = block.lines;
    lines.emplace_back();
    auto measure = [](ImFont* f, float size, const std::string& s) { return f->CalcTextSizeA(size, FLT_MAX, 0.0f, s.c_str()).x; };
    for (const TextRun& r : runs) {
        ImFont* font = r.bold && fonts.bold ? fonts.bold : fonts.regular;
        const float size = std::max(1.0f, r.size * scale);
        size_t i = 0;
        while (i < r.text.size()) {
            if (r.text[i] == '\n') {
                if (lines.back().h == 0) lines.back().h = size;
                lines.emplace_back();
                ++i;
                continue;
            }
            bool space = r.text[i] == ' ';
            size_t j = i;
            while (j < r.text.size() && r.text[j] != '\n' && (r.text[j] == ' ') == space) ++j;
            Piece p{r.text.substr(i, j - i), &r, font, size, 0, space};
            p.w = measure(font, size, p.text);
            TextBlock::Line* line = &lines.back();
            if (wrap && !space && !line->pieces.empty() && line->w + p.w > width + 0.5f) {
                while (!line->pieces.empty() && line->pieces.back().space) {
                    line->w -= line->pieces.back().w;
                    line->pieces.pop_back();
                }
                lines.emplace_back();
                line = &lines.back();
            }
            if (!(space && line->pieces.empty() && lines.size() > 1)) {
                line->pieces.push_back(p);
                line->w += p.w;
            }
            line->h = std::max(line->h, size);
            i = j;
        }
    }
    for (TextBlock::Line& l : lines) {
        l.h *= lineSpacing;
        block.height += l.h;
    }
    return block;
}

// Lays the runs out in lines (wrapping at the rectangle's width when asked) and
// places the block by the label's alignment.
void UiRenderer::EmitText(ImDrawList* list, const UIDrawCommand& c, float H, float k) const {
    if (!fonts_.regular) return;
    glm::vec2 mn = c.corners[0], mx = c.corners[0];
    for (const glm::vec2& p : c.corners) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    // Laid out in ImGui's units.
    const float left = mn.x * k, right = mx.x * k, top = (H - mx.y) * k, bottom = (H - mn.y) * k;
    const float width = right - left;

    const TextBlock block = LayOutText(fonts_, c.runs, c.textScale * k, width, c.wrap, c.lineSpacing);
    const float total = block.height;
    const int a = static_cast<int>(c.alignment);
    const int column = a % 3, row = a / 3;   // TextAnchor: upper/middle/lower by left/centre/right
    float y = row == 0 ? top : row == 1 ? top + (bottom - top - total) * 0.5f : bottom - total;
    for (const TextBlock::Line& l : block.lines) {
        float x = column == 0 ? left : column == 1 ? left + (width - l.w) * 0.5f : right - l.w;
        for (const TextBlock::Piece& p : l.pieces) {
            if (!p.space) {
                ImU32 col = ToImColor(p.run->color);
                ImVec2 at(x, y + l.h - p.size);   // pieces of a line share its bottom
                list->AddText(p.font, p.size, at, col, p.text.c_str());
                // No bold face: the regular one twice, a hair apart.
                if (p.run->bold && !fonts_.bold) list->AddText(p.font, p.size, ImVec2(at.x + std::max(1.0f, p.size / 24.0f), at.y), col, p.text.c_str());
            }
            x += p.w;
        }
        y += l.h;
    }
}

} // namespace Render
