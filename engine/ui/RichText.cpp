/*
 * Turns tagged label text into runs of one style with a single scan from left to right. Plain
 * characters gather in a buffer; an accepted opening tag saves the current style on a stack and
 * changes it, and the matching closing tag restores what was saved. The buffer is flushed before
 * each change of style, so text keeps the style it was written under. Stripping tags runs the same
 * parser and joins the text of the runs, so both agree on what counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace Engine {

namespace {

struct NamedColor {
    const char* name;
    Color color;
};
const NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 1}},          {"blue", {0, 0, 1, 1}},
    {"brown", {0.647f, 0.165f, 0.165f, 1}}, {"cyan", {0, 1, 1, 1}},
    {"gray", {0.5f, 0.5f, 0.5f, 1}},  {"grey", {0.5f, 0.5f, 0.5f, 1}},
    {"green", {0, 0.5f, 0, 1}},       {"lime", {0, 1, 0, 1}},
    {"magenta", {1, 0, 1, 1}},        {"navy", {0, 0, 0.5f, 1}},
    {"orange", {1, 0.647f, 0, 1}},    {"purple", {0.5f, 0, 0.5f, 1}},
    {"red", {1, 0, 0, 1}},            {"silver", {0.75f, 0.75f, 0.75f, 1}},
    {"teal", {0, 0.5f, 0.5f, 1}},     {"white", {1, 1, 1, 1}},
    {"yellow", {1, 0.92f, 0.016f, 1}},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Removes one matching pair of single or double quotes; a lone quote or a mismatched pair stays.
// The result is a view of the same characters, so it must not outlive the caller's text.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

bool ParseSize(std::string_view v, float& out) {
    v = Unquote(v);
    if (v.empty()) return false;
    float f = 0;
    auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    // The whole value must be a number: 12px stops at the p and is refused. Writing the test as
    // !(f > 0) also turns away NaN, which from_chars can return. `out` is left alone on failure.
    if (ec != std::errc() || ptr != v.data() + v.size() || !(f > 0) || f > 10000) return false;
    out = f;
    return true;
}

enum class Tag { None, Bold, Italic, Color, Size };

struct Style {
    Color color;
    float size;
    bool bold, italic;
};

} // namespace

bool ColorFromName(std::string_view name, Color& out) {
    // The table holds lower-case names, so lowering the input alone makes the match ignore case.
    std::string n = Lower(name);
    for (const auto& c : kNamedColors)
        if (n == c.name) {
            out = c.color;
            return true;
        }
    return false;
}

std::vector<TextRun> ParseRichText(std::string_view text, const Color& baseColor, float baseSize, bool baseBold,
                                   bool baseItalic) {
    std::vector<TextRun> runs;
    std::vector<std::pair<Tag, Style>> stack;   // open tags and the style before each
    Style style{baseColor, baseSize, baseBold, baseItalic};
    std::string current;

    // Ends the pending text in the style in force, so it has to run before `style` changes. Text
    // in the same style as the last run joins that run: an empty bold pair between a and c still
    // gives one run, ac.
    auto flush = [&] {
        if (current.empty()) return;
        if (!runs.empty()) {
            TextRun& last = runs.back();
            if (last.color == style.color && last.size == style.size && last.bold == style.bold &&
                last.italic == style.italic) {
                last.text += current;
                current.clear();
                return;
            }
        }
        runs.push_back({current, style.color, style.size, style.bold, style.italic});
        current.clear();
    };

    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c != '<') {
            current += c;
            ++i;
            continue;
        }
        size_t close = text.find('>', i + 1);
        if (close == std::string_view::npos) {
            current += c;
            ++i;
            continue;
        }
        std::string_view body = text.substr(i + 1, close - i - 1);
        bool handled = false;
        if (!body.empty() && body[0] == '/') {
            std::string name = Lower(body.substr(1));
            Tag t = name == "b" ? Tag::Bold : name == "i" ? Tag::Italic : name == "color" ? Tag::Color
                  : name == "size" ? Tag::Size : Tag::None;
            // Only the innermost open tag can be closed. With i opened inside b, closing b first
            // leaves the stack and the style alone and shows as text.
            if (t != Tag::None && !stack.empty() && stack.back().first == t) {
                flush();
                // Restoring the saved style, rather than clearing a flag, keeps text bold after an
                // inner bold closes inside an outer one.
                style = stack.back().second;
                stack.pop_back();
                handled = true;
            }
        } else {
            size_t eq = body.find('=');
            std::string name = Lower(eq == std::string_view::npos ? body : body.substr(0, eq));
            std::string_view value = eq == std::string_view::npos ? std::string_view() : body.substr(eq + 1);
            Style next = style;
            Tag t = Tag::None;
            // b and i take no value; with an equals sign they match no branch and show as written.
            if (name == "b" && eq == std::string_view::npos) {
                t = Tag::Bold;
                next.bold = true;
            } else if (name == "i" && eq == std::string_view::npos) {
                t = Tag::Italic;
                next.italic = true;
            } else if (name == "color" && !value.empty()) {
                std::string_view v = Unquote(value);
                Color col;
                if (Color::FromHex(std::string(v), col) || ColorFromName(v, col)) {
                    t = Tag::Color;
                    // Uses the base alpha, not the enclosing tag's, so nested colours do not fade
                    // twice: base 0.5 with a tag alpha of 0.5 gives 0.25.
                    col.a *= baseColor.a;
                    next.color = col;
                }
            } else if (name == "size") {
                float sz;
                if (ParseSize(value, sz)) {
                    t = Tag::Size;
                    next.size = sz;
                }
            }
            if (t != Tag::None) {
                flush();
                stack.emplace_back(t, style);
                style = next;
                handled = true;
            }
        }
        if (handled) {
            i = close + 1;
        } else {
            current += c;   // not a tag we know: show it as written
            // Steps past the opening bracket only, so a real tag later in the rejected stretch is
            // still found.
            ++i;
        }
    }
    // Emits the text after the last tag. A tag left open simply holds to the end.
    flush();
    return runs;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // Only the text is read, so the style passed in does not matter.
    for (const TextRun& r : ParseRichText(text, Color::White(), 1.0f)) out += r.text;
    return out;
}

} // namespace Engine
