/*
 * Loads one term table per language from JSON files and looks texts up in the current one, and
 * reorders right-to-left text for a renderer that draws left to right. The public lookups call
 * EnsureLoaded first, so the files are read on first use. English sits at index 0 of the tables
 * whatever the folder holds, and a term with no entry is shown as itself.
 */
#include "engine/ui/Localization.h"

#include <algorithm>

#include <fribidi.h>
#include <nlohmann/json.hpp>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"

namespace Engine {

namespace {

const char* const kEnglish = "en";

std::string Folder() { return ContentFolder() + "/localization"; }

/// One table from its file; false (with the reason) when it cannot serve.
bool ParseTable(const std::string& code, const std::string& bytes, LanguageTable& out, std::string& why) {
    // The last argument turns exceptions off: broken JSON comes back as a discarded value, tested
    // next.
    nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        why = "not a JSON object";
        return false;
    }
    out.code = code;
    const auto name = doc.find("name");
    // A missing or mistyped name falls back to the language code, and a bad "rightToLeft" to
    // false; only missing terms reject the table.
    out.name = name != doc.end() && name->is_string() ? name->get<std::string>() : code;
    const auto rtl = doc.find("rightToLeft");
    out.rightToLeft = rtl != doc.end() && rtl->is_boolean() && rtl->get<bool>();
    const auto terms = doc.find("terms");
    if (terms == doc.end() || !terms->is_object()) {
        why = "it has no \"terms\" object";
        return false;
    }
    size_t skipped = 0;
    for (const auto& [term, text] : terms->items()) {
        // Empty strings are skipped as well, so an untranslated entry shows its term and not a
        // blank.
        if (text.is_string() && !text.get_ref<const std::string&>().empty())
            out.terms.emplace(term, text.get<std::string>());
        else
            ++skipped;
    }
    if (skipped > 0)
        LogWarning("Localization: " + std::to_string(skipped) + " entries of " + code +
                   ".json are not texts; those terms show in English");
    return true;
}

} // namespace

bool HasRightToLeft(std::string_view text) {
    // Hebrew is U+0590..U+05FF (lead bytes D6, D7), Arabic U+0600..U+06FF (D8..DB), with
    // their presentation forms in EF AC..EF BB: a byte scan, no decoding.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Continuation bytes in UTF-8 lie in 80..BF, so a byte in this range can only be a lead
        // byte and testing every position is sound.
        if (c >= 0xD6 && c <= 0xDB) return true;
        if (c == 0xEF && i + 1 < text.size()) {
            const auto d = static_cast<unsigned char>(text[i + 1]);
            if (d >= 0xAC && d <= 0xBB) return true;
        }
    }
    return false;
}

namespace {

std::string LineForDisplay(std::string_view text) {
    if (text.empty() || !HasRightToLeft(text)) return std::string(text);
    // A code point takes at least one byte, so the byte count is always room enough.
    std::vector<FriBidiChar> logical(text.size() + 1);
    const FriBidiStrIndex length = fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, text.data(),
                                                              static_cast<FriBidiStrIndex>(text.size()), logical.data());
    if (length <= 0) return std::string(text);
    std::vector<FriBidiChar> visual(static_cast<size_t>(length) + 1);
    // Neutral base direction: the first strongly directed character of the line decides it.
    FriBidiParType base = FRIBIDI_PAR_ON;
    // On failure the line is returned in reading order instead of being lost.
    if (!fribidi_log2vis(logical.data(), length, &base, visual.data(), nullptr, nullptr, nullptr))
        return std::string(text);
    // Four bytes is the longest UTF-8 sequence, plus one for the terminator; the resize below
    // trims to what was written.
    std::string out(static_cast<size_t>(length) * 4 + 1, '\0');
    const FriBidiStrIndex bytes = fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, visual.data(), length, out.data());
    out.resize(static_cast<size_t>(std::max<FriBidiStrIndex>(bytes, 0)));
    return out;
}

} // namespace

std::string ForDisplay(std::string_view text) {
    if (!HasRightToLeft(text)) return std::string(text);
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t nl = text.find('\n', start);
        // Lines are reordered one at a time, since reordering across a break would move words to
        // another line. With no break left, the count is npos and substr takes the rest; after a
        // trailing newline that is an empty piece, so the newline survives.
        out += LineForDisplay(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
        if (nl == std::string_view::npos) break;
        out += '\n';
        start = nl + 1;
    }
    return out;
}

Localization& Localization::Get() {
    static Localization instance;
    return instance;
}

void Localization::EnsureLoaded() {
    if (loaded_) return;
    // Set before the work, so a folder that is missing or broken is tried once and not on every
    // lookup.
    loaded_ = true;
    tables_.clear();
    // Indexes into the old tables mean nothing now, so the choice returns to English.
    current_ = 0;
    // English reads each term as itself: it is there even with no file at all.
    LanguageTable english;
    english.code = kEnglish;
    english.name = "English";
    tables_.push_back(english);

    IFileSystem& fs = Files();
    std::vector<std::string> files = fs.List(Folder());
    // Makes the order of the languages independent of how the file system lists them.
    std::sort(files.begin(), files.end());
    if (files.empty()) LogWarning("Localization: no term tables in " + Folder() + "; every text shows in English");
    for (const std::string& file : files) {
        const size_t dot = file.rfind(".json");
        // Accepts only names that end in .json: "de.json" has its dot at 2 and 2 + 5 is its
        // length, while "de.json.bak" fails the test.
        if (dot == std::string::npos || dot + 5 != file.size()) continue;
        const std::string code = file.substr(0, dot);
        const std::string path = Folder() + "/" + file;
        std::optional<std::string> bytes = fs.Read(path);
        LanguageTable table;
        // This reason stands when there are no bytes, because ParseTable is then not called.
        std::string why = "it cannot be read";
        if (!bytes || !ParseTable(code, *bytes, table, why)) {
            LogWarning("Localization: " + path + " is not used (" + why + "); its language shows in English");
            continue;
        }
        if (code == kEnglish) {
            table.name = "English";
            // Replaces the built-in entry in place, so English stays at index 0, which HasTerm and
            // the reset above depend on.
            tables_[0] = std::move(table);
        } else {
            tables_.push_back(std::move(table));
        }
    }
}

std::string Localization::Translate(std::string_view term) {
    EnsureLoaded();
    const LanguageTable& table = tables_[current_];
    const auto it = table.terms.find(term);
    if (it == table.terms.end()) return std::string(term);
    return it->second;
}

bool Localization::HasTerm(std::string_view term) {
    EnsureLoaded();
    // In English each term counts as present, even one no file mentions, because it reads as
    // itself.
    return current_ == 0 || tables_[current_].terms.count(term) > 0;
}

bool Localization::SetCurrent(std::string_view code) {
    EnsureLoaded();
    for (size_t i = 0; i < tables_.size(); ++i)
        if (tables_[i].code == code) {
            current_ = i;
            return true;
        }
    // An unknown code changes nothing: the current language stays.
    return false;
}

const std::string& Localization::CurrentCode() {
    EnsureLoaded();
    return tables_[current_].code;
}

const std::string& Localization::CurrentName() {
    EnsureLoaded();
    return tables_[current_].name;
}

std::vector<std::string> Localization::Codes() {
    EnsureLoaded();
    std::vector<std::string> codes;
    for (const LanguageTable& t : tables_) codes.push_back(t.code);
    return codes;
}

const LanguageTable* Localization::Table(std::string_view code) {
    EnsureLoaded();
    for (const LanguageTable& t : tables_)
        if (t.code == code) return &t;
    return nullptr;
}

void Localization::Reload() {
    // Rebuilds every table, so pointers from Table and references from CurrentCode or CurrentName
    // do not survive this, and the caller has to choose the language again.
    loaded_ = false;
    EnsureLoaded();
}

} // namespace Engine
