#pragma once
// The game's words in every language it ships: one term table per language under
// data/localization/<code>.json, read once when first asked, looked up by the English
// text itself. A term a table lacks (or a table that is missing or damaged) reads as
// the term, so a label is never empty; each damaged file is said once.
//
// Translations are handed out in reading order, so that the code may put a number or a
// second word after one; a label reorders right-to-left text for display as it is drawn
// (the bidirectional algorithm: Hebrew runs reversed, digits and Latin words left as
// they read), since the renderer draws every run left to right.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

struct LanguageTable {
    std::string code;          // "en", "he", ... (the file's name)
    std::string name;          // "English", "Hebrew", ...
    bool rightToLeft = false;
    std::map<std::string, std::string, std::less<>> terms;
};

class Localization {
public:
    static Localization& Get();

    /// The translation of `term` in the current language (in reading order); the term
    /// itself when the language has none.
    std::string Translate(std::string_view term);
    /// Whether the current language has a translation of `term` (English has every term).
    bool HasTerm(std::string_view term);

    /// Makes `code` current; false (and nothing changes) when no table has that code.
    bool SetCurrent(std::string_view code);
    const std::string& CurrentCode();
    const std::string& CurrentName();
    /// Codes of every language shipped, English first, then in file-name order.
    std::vector<std::string> Codes();
    const LanguageTable* Table(std::string_view code);

    /// Drops what was read (tests point the content folder elsewhere); English is current again.
    void Reload();

private:
    void EnsureLoaded();
    std::vector<LanguageTable> tables_;
    size_t current_ = 0;
    bool loaded_ = false;
};

/// Whether `text` (UTF-8) holds a letter of a right-to-left script (Hebrew, Arabic).
bool HasRightToLeft(std::string_view text);
/// `text` (UTF-8, in reading order, no markup) in display order for a left-to-right
/// renderer, each line a paragraph whose direction its first strong letter sets; text
/// without right-to-left letters comes back as it is.
std::string ForDisplay(std::string_view text);

} // namespace Engine
