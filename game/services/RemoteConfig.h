#pragma once
// The remote configuration, kept local. Values come from a flat JSON object of
// key -> value: remote-config.json in the data folder, or the file given with
// --remote-config. Every getter returns exactly the caller's default for a key
// with no value. A file that is not valid JSON (a number beyond the parser's
// range, nesting past MaxNestingDepth) is reported once and gives no values; a
// value that cannot become the type asked for is reported once (file, key and a
// short escaped excerpt) and the default is used. Nothing here throws.
//
// The loaded notification: listeners are called on the main thread, from
// DispatchPendingNotifications() which the main loop calls every frame, once
// the values have been read. Each listener hears it exactly once per launch,
// including one that registers after the load had already happened.
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class RemoteConfig {
public:
    static constexpr const char* DefaultFileName = "remote-config.json";
    /// The deepest nesting of arrays and objects a file may hold, its own object
    /// counting as one level; a deeper file is refused whole.
    static constexpr int MaxNestingDepth = 32;

    static RemoteConfig& GetInstance();

    std::string Get(const std::string& key, const std::string& defaultValue);
    int GetInt(const std::string& key, int defaultValue);
    bool GetBool(const std::string& key, bool defaultValue);
    float GetFloat(const std::string& key, float defaultValue);
    /// Whether the key has a remote value (of any type; null counts as none).
    bool HasValue(const std::string& key) const;
    /// A value that was read but makes no sense for its setting (`why`: "is outside 0 to
    /// 100"): one warning naming the source, the key and the value, once per load (shared
    /// with the type warnings, so a key is warned about once).
    void Refuse(const std::string& key, const std::string& why);

    /// Reads the values from a file. A missing or unreadable file, text that is not
    /// a JSON object, a number beyond the parser's range or nesting deeper than
    /// MaxNestingDepth leaves no remote values (built-in defaults) and is reported.
    /// The load counts as done either way, so the notification follows. Returns
    /// whether values were read.
    bool LoadFromFile(const std::string& path);
    /// remote-config.json in the data folder; a missing file is normal (no remote values).
    bool LoadDefaultFile();
    /// The same from text; sourceName names it in messages.
    bool LoadFromText(const std::string& text, const std::string& sourceName);
    bool IsLoaded() const;
    /// The file (or source name) the values came from; empty before a load.
    std::string Source() const;

    using Listener = std::function<void()>;
    /// Registers a listener for the loaded notification; returns an id for RemoveLoadedListener.
    int AddLoadedListener(Listener listener);
    void RemoveLoadedListener(int id);
    /// Calls, on the calling (main) thread, every listener that has not heard the
    /// notification yet, if the values are loaded. Cheap when there is nothing to do.
    void DispatchPendingNotifications();

    /// Forgets values, warnings and listeners (a fresh launch, for tests).
    void Reset();

private:
    RemoteConfig() = default;
    struct Entry {
        int id;
        Listener listener;
        bool notified;
    };
    // Looks the key up; null when absent. Called with the lock held.
    const nlohmann::json* Find(const std::string& key) const;
    // The parsed text, or nothing after one warning naming the source.
    std::optional<nlohmann::json> Parse(const std::string& text, const std::string& sourceName);
    // The key's value converted by `convert`, else (warned once) the default.
    template <typename T, typename Convert>
    T Read(const std::string& key, const T& defaultValue, const char* wanted, Convert convert);
    void WarnOnce(const std::string& key, const nlohmann::json& value, const char* wanted);
    void Commit(nlohmann::json values, const std::string& source);

    mutable std::mutex mutex_;
    nlohmann::json values_ = nlohmann::json::object();
    std::string source_;
    bool loaded_ = false;
    std::set<std::string> warned_;
    std::vector<Entry> listeners_;
    int nextId_ = 1;
    bool pending_ = false;
};
