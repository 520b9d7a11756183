#pragma once
// A small key-value settings store kept as JSON in the data folder (settings.json):
// window size, volume, ad unit ids and other configuration that is not progress.
// Setters change memory only; nothing reaches the disk until Save. The first use
// before any Load loads the file, so a Save can never drop keys it never read.
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {

class Settings {
public:
    static Settings& Get();

    /// (Re)loads DataPath("settings.json"). A missing file means no settings; a damaged
    /// one is reported once and ignored, and stays on disk until the next Save.
    void Load();
    /// Saves atomically to DataPath("settings.json"). Returns false (and logs) on failure.
    bool Save();

    /// The file currently in use: DataPath("settings.json").
    static std::string FilePath();

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int defaultValue) const;
    float GetFloat(const std::string& key, float defaultValue) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);   // NaN and infinities are refused
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void Clear();

private:
    void EnsureLoaded() const;
    void LoadLocked() const;
    const nlohmann::json* Find(const std::string& key) const;

    mutable std::recursive_mutex mutex_;
    mutable bool loaded_ = false;
    mutable nlohmann::json values_ = nlohmann::json::object();
};

} // namespace Engine
