#include "game/services/RemoteConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/platform/FileSystem.h"
#include "core/util/Log.h"

using Tolvar::Core::Log;

namespace {

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

bool ParseInt(const std::string& text, int& out) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    const char* first = t.data();
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

bool ParseFloat(const std::string& text, float& out) {
    const std::string t = Trim(text);
    if (t.empty()) return false;
    const char* first = t.data();
    if (*first == '+') ++first;
    auto [p, ec] = std::from_chars(first, t.data() + t.size(), out);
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
    if (v.is_string()) return ParseInt(v.get<std::string>(), out);
    return false;
}

bool FloatFromJson(const nlohmann::json& v, float& out) {
    if (v.is_number()) {
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        out = static_cast<float>(d);
        return true;
    }
    if (v.is_string()) return ParseFloat(v.get<std::string>(), out);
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
        std::string t = Trim(v.get<std::string>());
        std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
        if (t == "true") { out = true; return true; }
        if (t == "false") { out = false; return true; }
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
    Log::Warning(this, source_ + ": the value of \"" + key + "\" (" +
                           value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ") is not " +
                           wanted + "; the default is used");
}

std::string RemoteConfig::Get(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    if (!v) return defaultValue;
    if (v->is_string()) return v->get<std::string>();
    // Numbers and truth values read as their text ("18" for a list of one hour).
    if (v->is_number() || v->is_boolean()) return v->dump();
    WarnOnce(key, *v, "a text");
    return defaultValue;
}

int RemoteConfig::GetInt(const std::string& key, int defaultValue) {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    if (!v) return defaultValue;
    int out;
    if (IntFromJson(*v, out)) return out;
    WarnOnce(key, *v, "a 32-bit integer");
    return defaultValue;
}

bool RemoteConfig::GetBool(const std::string& key, bool defaultValue) {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    if (!v) return defaultValue;
    bool out;
    if (BoolFromJson(*v, out)) return out;
    WarnOnce(key, *v, "true or false");
    return defaultValue;
}

float RemoteConfig::GetFloat(const std::string& key, float defaultValue) {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    if (!v) return defaultValue;
    float out;
    if (FloatFromJson(*v, out)) return out;
    WarnOnce(key, *v, "a finite number");
    return defaultValue;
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

bool RemoteConfig::LoadFromText(const std::string& text, const std::string& sourceName) {
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser's text names the line and column, for whoever edits the file.
        Log::Warning(this, sourceName + " is not valid JSON (" + e.what() + "); every setting uses its default");
        Commit(nlohmann::json::object(), sourceName);
        return false;
    }
    if (!parsed.is_object()) {
        Log::Warning(this, sourceName +
                               " must hold one JSON object of key to value; every setting uses its default");
        Commit(nlohmann::json::object(), sourceName);
        return false;
    }
    Commit(std::move(parsed), sourceName);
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
