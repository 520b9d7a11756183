#include "game/services/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/platform/FileSystem.h"
#include "core/util/Log.h"

using Tolvar::Core::Log;

namespace {

using Json = nlohmann::json;

/// How many levels of arrays and objects (the file's own object counting as one)
/// a file may nest. Remote values are flat, so anything deeper is a broken file;
/// it is refused while it is parsed, before any of it is built, because printing,
/// comparing or copying a value walks it recursively.
constexpr int kMaxDepth = RemoteConfig::MaxNestingDepth;
/// The longest excerpt of a bad value, or of the parser's report, that a warning
/// quotes: a value of many megabytes must not become a log line of as many.
constexpr size_t kExcerptBytes = 80;

/// Thrown from the parser's callback to stop at the first container too deep.
struct TooDeep {};

/// At most `maxBytes` of `text`, cut before a UTF-8 continuation byte, as a JSON
/// string in ASCII: quotes, control characters (a terminal's escape codes among
/// them) and non-ASCII characters are escaped, broken UTF-8 is replaced.
std::string QuoteText(const std::string& text, size_t maxBytes) {
    size_t n = std::min(text.size(), maxBytes);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::string quoted = Json(text.substr(0, n)).dump(-1, ' ', true, Json::error_handler_t::replace);
    if (n < text.size()) {
        quoted.insert(quoted.size() - 1, "...");
        quoted += " (" + std::to_string(text.size()) + " bytes)";
    }
    return quoted;
}

/// A short text of the value, written until `out` reaches the excerpt length.
/// Containers recurse at most kMaxDepth deep (the loader refuses deeper ones).
void AppendExcerpt(const Json& v, std::string& out, int depth) {
    if (out.size() >= kExcerptBytes) return;
    if (v.is_string()) {
        out += QuoteText(v.get_ref<const std::string&>(), kExcerptBytes);
        return;
    }
    if (!v.is_structured()) {
        out += v.dump();   // a number, truth value or null: a few characters
        return;
    }
    const bool array = v.is_array();
    out += array ? '[' : '{';
    if (depth >= kMaxDepth) {
        out += "...";
    } else {
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() < kExcerptBytes; ++it) {
            if (!first) out += ',';
            first = false;
            if (!array) out += QuoteText(it.key(), kExcerptBytes) + ':';
            AppendExcerpt(*it, out, depth + 1);
        }
    }
    out += array ? ']' : '}';
}

/// The value as a warning quotes it: whole when short, else its start and "...".
std::string Excerpt(const Json& v) {
    std::string out;
    AppendExcerpt(v, out, 1);
    // A container stops after the element that reached the length; that element
    // may itself be long, so the whole is cut once more.
    if (v.is_structured() && out.size() > 2 * kExcerptBytes) out = out.substr(0, 2 * kExcerptBytes) + "...";
    return out;
}

/// The JSON library's report without its "[json.exception...] " tag, in printable
/// ASCII and cut short: it repeats the last token read, which may be the whole file.
std::string Report(const std::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        const size_t end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    constexpr size_t kMax = 160;
    std::string out;
    size_t i = 0;
    for (; i < what.size() && out.size() < kMax; ++i) {
        const auto c = static_cast<unsigned char>(what[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    if (i < what.size()) out += "...";
    return out;
}

// Views, not copies: a setting may hold a text of many megabytes, and a bad one
// is looked at again at every read.
std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// The number's text after an optional '+' (from_chars takes only '-'); "+-5" is no number.
std::string_view NumberText(std::string_view text) {
    std::string_view t = Trim(text);
    if (t.starts_with('+')) {
        t.remove_prefix(1);
        if (t.starts_with('-') || t.starts_with('+')) return {};
    }
    return t;
}

bool ParseInt(std::string_view text, int& out) {
    const std::string_view t = NumberText(text);
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

bool ParseFloat(std::string_view text, float& out) {
    const std::string_view t = NumberText(text);
    if (t.empty()) return false;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}

bool IntFromJson(const nlohmann::json& v, int& out) {
    if (v.is_number_integer()) {
        if (v.is_number_unsigned()) {
            const auto u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
            out = static_cast<int>(u);
            return true;
        }
        const auto i = v.get<int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(d);
        return true;
    }
    if (v.is_string()) return ParseInt(v.get_ref<const std::string&>(), out);
    return false;
}

bool FloatFromJson(const nlohmann::json& v, float& out) {
    if (v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (v.is_string()) return ParseFloat(v.get_ref<const std::string&>(), out);
    return false;
}

bool BoolFromJson(const nlohmann::json& v, bool& out) {
    if (v.is_boolean()) {
        out = v.get<bool>();
        return true;
    }
    if (v.is_number_integer()) {
        const auto i = v.get<int64_t>();
        if (i != 0 && i != 1) return false;
        out = i == 1;
        return true;
    }
    if (v.is_string()) {
        const std::string_view t = Trim(v.get_ref<const std::string&>());
        auto is = [t](std::string_view word) {
            return std::equal(t.begin(), t.end(), word.begin(), word.end(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            });
        };
        if (is("true")) { out = true; return true; }
        if (is("false")) { out = false; return true; }
    }
    return false;
}

} // namespace

RemoteConfig& RemoteConfig::GetInstance() {
    static RemoteConfig instance;
    return instance;
}

const nlohmann::json* RemoteConfig::Find(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->is_null()) return nullptr;
    return &*it;
}

void RemoteConfig::WarnOnce(const std::string& key, const nlohmann::json& value, const char* wanted) {
    if (!warned_.insert(key).second) return;
    Log::Warning(this, source_ + ": the value of " + QuoteText(key, kExcerptBytes) + " (" + Excerpt(value) +
                           ") is not " + wanted + "; the default is used");
}

void RemoteConfig::Refuse(const std::string& key, const std::string& why) {
    std::lock_guard lock(mutex_);
    if (!warned_.insert(key).second) return;
    const nlohmann::json* v = Find(key);
    Log::Warning(this, source_ + ": the value of " + QuoteText(key, kExcerptBytes) + " (" +
                           (v ? Excerpt(*v) : std::string("none")) + ") " + why + "; the default is used");
}

template <typename T, typename Convert>
T RemoteConfig::Read(const std::string& key, const T& defaultValue, const char* wanted, Convert convert) {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    if (!v) return defaultValue;
    T out{};
    bool converted = false;
    try {
        // The conversions look at the type before they take a value; the guard is
        // for whatever they miss, as a wrong type must cost the value, not the game.
        converted = convert(*v, out);
    } catch (const std::exception&) {
        converted = false;
    }
    if (converted) return out;
    WarnOnce(key, *v, wanted);
    return defaultValue;
}

std::string RemoteConfig::Get(const std::string& key, const std::string& defaultValue) {
    return Read(key, defaultValue, "a text", [](const Json& v, std::string& out) {
        if (v.is_string()) {
            out = v.get_ref<const std::string&>();
            return true;
        }
        // Numbers and truth values read as their text ("18" for a list of one hour).
        if (!v.is_number() && !v.is_boolean()) return false;
        out = v.dump();
        return true;
    });
}

int RemoteConfig::GetInt(const std::string& key, int defaultValue) {
    return Read(key, defaultValue, "a 32-bit integer", IntFromJson);
}

bool RemoteConfig::GetBool(const std::string& key, bool defaultValue) {
    return Read(key, defaultValue, "true or false", BoolFromJson);
}

float RemoteConfig::GetFloat(const std::string& key, float defaultValue) {
    return Read(key, defaultValue, "a finite number", FloatFromJson);
}

bool RemoteConfig::HasValue(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return Find(key) != nullptr;
}

void RemoteConfig::Commit(nlohmann::json values, const std::string& source) {
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
    source_ = source;
    warned_.clear();
    loaded_ = true;
    pending_ = true;
}

std::optional<nlohmann::json> RemoteConfig::Parse(const std::string& text, const std::string& sourceName) {
    // The callback sees every container as it opens, at the depth of the ones
    // around it, and stops the parse at the first that is too deep.
    const Json::parser_callback_t limitDepth = [](int depth, Json::parse_event_t event, Json&) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (opens && depth >= kMaxDepth) throw TooDeep{};
        return true;
    };
    // Nothing the library throws may leave here: a bad file costs its values, never the launch.
    std::string problem;
    try {
        return Json::parse(text, limitDepth);
    } catch (const TooDeep&) {
        problem = "nests arrays or objects more than " + std::to_string(kMaxDepth) + " deep";
    } catch (const Json::parse_error& e) {
        // The parser's text names the line and column, for whoever edits the file.
        problem = "is not valid JSON (" + Report(e) + ")";
    } catch (const Json::out_of_range& e) {
        problem = "holds a number too large to read (" + Report(e) + ")";
    } catch (const std::exception& e) {
        problem = "cannot be read (" + Report(e) + ")";
    }
    Log::Warning(this, sourceName + " " + problem + "; every setting uses its default");
    return std::nullopt;
}

bool RemoteConfig::LoadFromText(const std::string& text, const std::string& sourceName) {
    std::optional<Json> parsed = Parse(text, sourceName);
    if (!parsed) {
        Commit(Json::object(), sourceName);
        return false;
    }
    if (!parsed->is_object()) {
        Log::Warning(this, sourceName +
                               " must hold one JSON object of key to value; every setting uses its default");
        Commit(Json::object(), sourceName);
        return false;
    }
    Commit(std::move(*parsed), sourceName);
    return true;
}

bool RemoteConfig::LoadFromFile(const std::string& path) {
    std::optional<std::string> text = Engine::Files().Read(path);
    if (!text) {
        Log::Warning(this, "cannot read " + path + "; every setting uses its default");
        Commit(nlohmann::json::object(), path);
        return false;
    }
    return LoadFromText(*text, path);
}

bool RemoteConfig::LoadDefaultFile() {
    const std::string path = Engine::DataPath(DefaultFileName);
    if (!Engine::Files().Exists(path)) {
        Log::Info(this, "no " + path + "; every setting uses its default");
        Commit(nlohmann::json::object(), path);
        return false;
    }
    return LoadFromFile(path);
}

bool RemoteConfig::IsLoaded() const {
    std::lock_guard lock(mutex_);
    return loaded_;
}

std::string RemoteConfig::Source() const {
    std::lock_guard lock(mutex_);
    return source_;
}

int RemoteConfig::AddLoadedListener(Listener listener) {
    std::lock_guard lock(mutex_);
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener), false});
    if (loaded_) pending_ = true;
    return id;
}

void RemoteConfig::RemoveLoadedListener(int id) {
    std::lock_guard lock(mutex_);
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
}

void RemoteConfig::DispatchPendingNotifications() {
    // Listeners run without the lock, so they may read values or register others;
    // one registered during dispatch is called on this same pass.
    for (;;) {
        Listener call;
        {
            std::lock_guard lock(mutex_);
            if (!pending_) return;
            auto it = std::find_if(listeners_.begin(), listeners_.end(), [](const Entry& e) { return !e.notified; });
            if (it == listeners_.end()) {
                pending_ = false;
                return;
            }
            it->notified = true;
            call = it->listener;
        }
        if (call) call();
    }
}

void RemoteConfig::Reset() {
    std::lock_guard lock(mutex_);
    values_ = nlohmann::json::object();
    source_.clear();
    loaded_ = false;
    warned_.clear();
    listeners_.clear();
    nextId_ = 1;
    pending_ = false;
}
