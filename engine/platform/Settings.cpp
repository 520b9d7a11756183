/*
 * Holds the settings as one JSON object in memory and copies it whole from and to a file. Getters
 * and setters lock mutex_ and make sure the file has been read before they touch values_. A getter
 * checks the stored type and falls back to the caller's default, so a mistyped value acts like a
 * missing one. The mutex is recursive, so a log listener that runs on a warning given here can
 * call back into the settings on the same thread.
 */
#include "engine/platform/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"

namespace Engine {

Settings& Settings::Get() {
    static Settings settings;
    return settings;
}

std::string Settings::FilePath() { return DataPath("settings.json"); }

// Replaces everything in memory, so changes made since the last Save are lost.
void Settings::Load() {
    std::lock_guard lock(mutex_);
    LoadLocked();
}

void Settings::LoadLocked() const {
    // Set before reading, so a missing or damaged file is not read again on each access, and a
    // listener that reads a setting during the warnings below does not start a second load.
    loaded_ = true;
    values_ = nlohmann::json::object();
    const std::string path = FilePath();
    const std::optional<std::string> text = Files().Read(path);
    if (!text) return;  // no settings yet (an unreadable file was already reported)
    try {
        nlohmann::json parsed = nlohmann::json::parse(*text);
        // values_ must stay a JSON object: the setters index it by key and DeleteKey erases by
        // key, and both throw on an array or a number.
        if (!parsed.is_object()) {
            LogWarning("Settings file " + path + " is not a JSON object; starting with empty settings");
            return;
        }
        values_ = std::move(parsed);
    } catch (const nlohmann::json::exception& e) {
        LogWarning("Settings file " + path + " is damaged (" + e.what() + "); starting with empty settings");
    }
}

void Settings::EnsureLoaded() const {
    if (!loaded_) LoadLocked();
}

bool Settings::Save() {
    std::lock_guard lock(mutex_);
    // Without this, a Save before any other access would write an empty object over the existing
    // file.
    EnsureLoaded();
    const std::string path = FilePath();
    // Replace bad UTF-8 rather than throw: a stray byte in one string must not cost the save.
    const std::string text =
        values_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (!Files().WriteAtomic(path, text)) {
        LogWarning("Settings were not saved to " + path);
        return false;
    }
    return true;
}

// The caller must hold mutex_ for as long as it uses the result, which points into values_ and can
// dangle after the next change. A key stored as null is still found, so HasKey says true while the
// typed getters return their defaults.
const nlohmann::json* Settings::Find(const std::string& key) const {
    EnsureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &*it;
}

bool Settings::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return Find(key) != nullptr;
}

int Settings::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    if (!v) return defaultValue;
    // Tested first because is_number_integer is also true for unsigned values, and a huge one
    // would wrap in int64_t. Parsed non-negative numbers are unsigned: 3000000000 exceeds
    // 2147483647 and gives the default.
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : defaultValue;
    }
    // Reached by negative numbers from the file and by values stored with SetInt, which are signed
    // even when positive. A number written as 5.0 is a float and gets the default.
    if (v->is_number_integer()) {
        const auto i = v->get<int64_t>();
        return i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max()
                   ? static_cast<int>(i) : defaultValue;
    }
    return defaultValue;
}

float Settings::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    // Whole numbers count as floats: "1" written by hand is a fine volume.
    if (!v || !v->is_number()) return defaultValue;
    const double d = v->get<double>();
    // The range is checked on the double, since converting one that does not fit a float is
    // undefined: 1e39 gives the default.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return defaultValue;
    return static_cast<float>(d);
}

bool Settings::GetBool(const std::string& key, bool defaultValue) const {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    return v && v->is_boolean() ? v->get<bool>() : defaultValue;
}

std::string Settings::GetString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    const nlohmann::json* v = Find(key);
    return v && v->is_string() ? v->get<std::string>() : defaultValue;
}

void Settings::SetInt(const std::string& key, int value) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    values_[key] = value;
}

void Settings::SetFloat(const std::string& key, float value) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    if (!std::isfinite(value)) {
        // JSON has no NaN or infinity; storing one would silently write null.
        LogWarning("Setting " + key + " refused a non-finite value");
        return;
    }
    // Store the float's shortest decimal form, so 0.7f is written as 0.7 and not
    // as the nearest double to it (0.699999988079071).
    char buffer[32];
    // to_chars adds no terminator, so one byte is held back for the zero that strtod needs.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    *result.ptr = '\0';
    values_[key] = std::strtod(buffer, nullptr);
}

void Settings::SetBool(const std::string& key, bool value) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    values_[key] = value;
}

void Settings::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    values_[key] = value;
}

void Settings::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    values_.erase(key);
}

// Setting loaded_ without reading keeps the next access from loading the file and bringing the old
// keys back. The file itself is unchanged until Save.
void Settings::Clear() {
    std::lock_guard lock(mutex_);
    loaded_ = true;  // an explicit clear replaces whatever the file held
    values_ = nlohmann::json::object();
}

} // namespace Engine
