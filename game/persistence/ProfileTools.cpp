/*
 * Shows, exports and imports the default profile for the command line. Show and Export take the
 * text from LocalPrefs and only reformat it. Import runs in a strict order: read the file, check
 * all of it with FirstProblem, keep copies of the existing files, and only then replace the data
 * in LocalPrefs and save. The checks form a chain from the whole file to a store to a single
 * value, where an empty optional means no problem and a string is the end of a sentence that the
 * caller completes.
 */
#include "game/persistence/ProfileTools.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "core/util/EnumNames.h"
#include "engine/platform/FileSystem.h"
#include "game/persistence/KeptCopies.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/PrefType.h"

namespace ProfileTools {
namespace {

std::string PlainPath() { return LocalPrefs::FilesPath() + LocalPrefs::defaultFileName + LocalPrefs::filesExtension; }
std::string EncPath() {
    return LocalPrefs::FilesPath() + LocalPrefs::defaultFileName + LocalPrefs::ENCRYPTION_SYMBOL + LocalPrefs::filesExtension;
}

// Called once reading has failed; whether either form of the file exists decides between "cannot
// be read" and "there is no profile".
Result NoProfile() {
    const bool any = Engine::Files().Exists(PlainPath()) || Engine::Files().Exists(EncPath());
    return {false, any ? "The profile in " + LocalPrefs::FilesPath() + " cannot be read (damaged, or made with another key)"
                       : "There is no profile in " + LocalPrefs::FilesPath()};
}

// --- what an import accepts -------------------------------------------------------
//
// Exactly what `export` writes: the two flags and the seven stores, each store with
// as many keys as values, every key a distinct string and every value one the store
// can hold. A file that is anything less is refused as a whole, since loading what
// can be read of it would drop the rest without a word.

using Json = nlohmann::json;

/// A key as a message may quote it: escaped, on one line, and short.
std::string Quoted(const std::string& key) {
    std::string q = Json(key).dump(-1, ' ', true, Json::error_handler_t::replace);
    // A key of 40 plain letters is 42 bytes with its quotes and stays whole; one of 50 letters is
    // cut to the opening quote and 39 letters, then gets an ellipsis and a closing quote.
    if (q.size() > 42) q = q.substr(0, 40) + "...\"";
    return q;
}

// A float without a fraction counts as whole: 5.0 passes and 5.5 does not.
bool IsWhole(const Json& v) {
    if (v.is_number_integer()) return true;
    return v.is_number_float() && std::isfinite(v.get<double>()) && v.get<double>() == std::floor(v.get<double>());
}

// The value is held as a double here, so 1e39 is finite and still has to be refused because it
// exceeds the largest float.
bool IsFloat(const Json& v) {
    return v.is_number() && std::isfinite(v.get<double>()) && std::fabs(v.get<double>()) <= FLT_MAX;
}

std::optional<std::string> CheckInt(const Json& v, const std::string& key) {
    if (!IsWhole(v)) return v.is_number() ? "is not a whole number" : std::string("is ") + v.type_name() + ", not a number";
    // The unsigned case comes first because is_number_integer is also true for unsigned values.
    // Read as int64_t, 18446744073709551615 would turn into -1 and pass the range test. Integers
    // too large for 64 bits are parsed as floats and reach the last case.
    const bool fits = v.is_number_unsigned() ? v.get<uint64_t>() <= static_cast<uint64_t>(INT32_MAX)
                      : v.is_number_integer() ? v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX
                                              : v.get<double>() >= INT32_MIN && v.get<double>() <= INT32_MAX;
    if (!fits) return std::string("is out of range (") + std::to_string(INT32_MIN) + " to " + std::to_string(INT32_MAX) + ")";
    // The one rule that depends on the key and not only on the type: -5 is a valid int elsewhere
    // but not under Money.
    if (key == Tolvar::Core::EnumName(PrefType::Money) && v.get<double>() < 0)
        return "is " + v.dump() + ": money cannot be negative";
    return std::nullopt;
}

std::optional<std::string> CheckFloat(const Json& v) {
    if (!v.is_number()) return std::string("is ") + v.type_name() + ", not a number";
    if (!IsFloat(v)) return std::string("is out of range for a 32-bit float");
    return std::nullopt;
}

std::optional<std::string> CheckVector(const Json& v, int components) {
    static const char* names[] = {"x", "y", "z", "w"};
    if (!v.is_object()) return std::string("is ") + v.type_name() + ", not an object with x, y" + (components > 2 ? ", z" : "") +
                               (components > 3 ? ", w" : "");
    // With the count right and each expected name found below, there is no room for an unknown
    // member, so extra names need no check of their own.
    if (v.size() != static_cast<size_t>(components))
        return "has " + std::to_string(v.size()) + " members, not " + std::to_string(components);
    for (int i = 0; i < components; ++i) {
        auto it = v.find(names[i]);
        if (it == v.end()) return std::string("has no ") + names[i];
        if (auto problem = CheckFloat(*it)) return std::string(names[i]) + " " + *problem;
    }
    return std::nullopt;
}

// Picks the check by store name. The names come from the list in FirstProblem, so the final return
// is reached for "strings" alone.
std::optional<std::string> CheckValue(const std::string& store, const Json& v, const std::string& key) {
    if (store == "bools") return v.is_boolean() ? std::nullopt : std::optional<std::string>(std::string("is ") + v.type_name() + ", not true or false");
    if (store == "ints") return CheckInt(v, key);
    if (store == "floats") return CheckFloat(v);
    if (store == "vector2") return CheckVector(v, 2);
    if (store == "vector3") return CheckVector(v, 3);
    if (store == "vector4") return CheckVector(v, 4);
    return v.is_string() ? std::nullopt : std::optional<std::string>(std::string("is ") + v.type_name() + ", not text");
}

std::optional<std::string> CheckStore(const std::string& store, const Json& j) {
    const std::string where = "\"" + store + "\"";
    if (!j.is_object()) return where + " is " + j.type_name() + ", not an object with keys and values";
    for (const auto& [member, value] : j.items())
        if (member != "keys" && member != "values") return where + " has an unknown member " + Quoted(member);
    auto keys = j.find("keys"), values = j.find("values");
    if (keys == j.end()) return where + " has no keys";
    if (values == j.end()) return where + " has no values";
    if (!keys->is_array()) return store + ".keys is " + keys->type_name() + ", not an array";
    if (!values->is_array()) return store + ".values is " + values->type_name() + ", not an array";
    // The loop below indexes both arrays with the same i, so equal lengths must be settled first.
    if (keys->size() != values->size())
        return where + " has " + std::to_string(keys->size()) + " keys but " + std::to_string(values->size()) + " values";
    std::set<std::string> seen;
    for (size_t i = 0; i < keys->size(); ++i) {
        const std::string at = store + ".keys[" + std::to_string(i) + "]";
        const Json& k = (*keys)[i];
        if (!k.is_string()) return at + " is " + k.type_name() + ", not text";
        const std::string key = k.get<std::string>();
        // Prefs would let the later of two equal keys replace the earlier one, losing a value;
        // here the repeat is refused and its position named.
        if (!seen.insert(key).second) return at + " " + Quoted(key) + " is there twice";
        if (auto problem = CheckValue(store, (*values)[i], key))
            return store + ".values[" + std::to_string(i) + "] (key " + Quoted(key) + ") " + *problem;
    }
    return std::nullopt;
}

/// The first reason `text` is not a whole profile, or nothing when it is one.
std::optional<std::string> FirstProblem(const std::string& text) {
    // Exceptions are turned off, so bad text yields a discarded value to test for instead of a
    // throw.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return std::string("it is not JSON, or holds a number beyond any range");
    if (!root.is_object()) return std::string("it is ") + root.type_name() + ", not a JSON object";
    static const char* flags[] = {"enableEncryption", "autoSaveOnQuit"};
    static const char* stores[] = {"bools", "ints", "floats", "vector2", "vector3", "vector4", "strings"};
    // Collects the expected names while they are checked, so the last loop can reject whatever
    // else the root holds.
    std::set<std::string> known;
    for (const char* flag : flags) {
        known.insert(flag);
        auto it = root.find(flag);
        if (it == root.end()) return std::string("\"") + flag + "\" is missing";
        if (!it->is_boolean()) return std::string("\"") + flag + "\" is " + it->type_name() + ", not true or false";
    }
    for (const char* store : stores) {
        known.insert(store);
        auto it = root.find(store);
        if (it == root.end()) return std::string("\"") + store + "\" is missing";
        if (auto problem = CheckStore(store, *it)) return problem;
    }
    for (const auto& [member, value] : root.items())
        if (!known.count(member)) return "it has an unknown member " + Quoted(member);
    return std::nullopt;
}

// Drops a UTF-8 byte order mark, which some editors put in front of the text. Text shorter than
// three bytes simply does not match.
std::string WithoutBom(std::string text) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

} // namespace

Result Show() {
    auto text = LocalPrefs::ReadProfileText(LocalPrefs::defaultFileName);
    if (!text) return NoProfile();
    // Ordered, so the members stay in the file's order.
    return {true, nlohmann::ordered_json::parse(*text).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)};
}

Result Export(const std::string& path) {
    auto text = LocalPrefs::ReadProfileText(LocalPrefs::defaultFileName);
    if (!text) return NoProfile();
    // An indent of -1 puts everything on one line, and the ordered type keeps the members in the
    // sequence they were read.
    const std::string compact = nlohmann::ordered_json::parse(*text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (!Engine::Files().WriteAtomic(path, compact)) return {false, "Cannot write " + path};
    return {true, "The profile was written to " + path};
}

// Each failure up to the backup loop's end returns before LocalPrefs is touched, so the loaded and
// saved profile stay as they were.
Result Import(const std::string& path) {
    Engine::IFileSystem& fs = Engine::Files();
    auto raw = fs.Read(path);
    if (!raw) return {false, "Cannot read " + path};
    const std::string text = WithoutBom(*raw);
    if (auto problem = FirstProblem(text))
        return {false, path + " is not a profile as `evade profile export` writes it: " + *problem + "; nothing was changed"};

    // Keep whatever is there now before anything replaces it.
    std::string kept;
    // Both the enciphered and the plain file are looked at, since either may be present; if one
    // cannot be kept, the import stops.
    for (const std::string& existing : {EncPath(), PlainPath()}) {
        if (!fs.Exists(existing)) continue;
        const std::optional<std::string> copy = KeptCopies::Keep(existing, "backup");
        if (!copy) return {false, "Cannot keep a backup of " + existing + "; nothing was changed"};
        kept += (kept.empty() ? "" : ", ") + *copy;
    }

    LocalPrefs::Unload();
    LocalPrefs::Data();  // the current profile, as the game would load it
    // Empties the stores before the new text is read, so that keys found only in the old profile
    // do not mix with the imported ones.
    LocalPrefs::ClearAll();
    LocalPrefs::Data().enableEncryption = true;
    LocalPrefs::Data().autoSaveOnQuit = true;
    // Takes the same text that FirstProblem accepted, without the byte order mark; path is passed
    // along with it.
    LocalPrefs::Deserialize(text, path);
    // The result is held back until after Unload, so the imported data is unloaded whether or not
    // the save worked.
    const bool saved = LocalPrefs::Save(LocalPrefs::defaultFileName, true);
    LocalPrefs::Unload();
    if (!saved) return {false, "The imported profile could not be saved; the previous file is unchanged"};
    return {true, "The profile was imported" + (kept.empty() ? std::string() : "; the previous one was kept as " + kept)};
}

} // namespace ProfileTools
