#pragma once
// A small key-value settings store kept as JSON in the data folder (settings.json):
// window size, volume, ad unit ids and other configuration that is not progress.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace Engine {

class Settings {
public:
    static Settings& Get();

    /// Loads the file from the data folder (a damaged file is reported and ignored).
    void Load();
    /// Saves atomically. Returns false (and logs) on failure.
    bool Save();

    bool HasKey(const std::string& key) const;
    int GetInt(const std::string& key, int defaultValue) const;
    float GetFloat(const std::string& key, float defaultValue) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    std::string GetString(const std::string& key, const std::string& defaultValue) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void Clear();

private:
    nlohmann::json values_ = nlohmann::json::object();
};

} // namespace Engine
