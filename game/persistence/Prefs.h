#pragma once
// One typed key/value store of the preference file. The live entries sit in an
// insertion-ordered dictionary; the `keys`/`values` arrays are a snapshot that
// is rebuilt just before the store is written and read back into a fresh
// dictionary just after it is read, so the file always has two arrays of equal
// length in the dictionary's order.
#include <any>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace Pellworth::LocalPreferences {

/// A name and its value, as the position accessor returns them.
template <typename T>
struct Pref {
    std::string name;
    T value{};
};

/// What reading a snapshot back found wrong (the reader reports it with the file's name).
struct DeserializeReport {
    size_t duplicateKeys = 0;   ///< later entries of a repeated name replaced earlier ones
    bool unequalLength = false; ///< the arrays differed in length; only the pairs were read
};

/// The untyped face of a store: values pass through as std::any.
class IPrefs {
public:
    virtual ~IPrefs() = default;
    virtual std::type_index type() const = 0;
    virtual size_t Length() const = 0;
    virtual size_t Count() const = 0;
    virtual std::any SetPref(const std::string& key, const std::any& value) = 0;
    virtual std::any GetPref(const std::string& key, const std::any& defaultValue) = 0;
    virtual bool ContainsKey(const std::string& key) const = 0;
    virtual bool ContainsValue(const std::any& value) const = 0;
    virtual std::string ChangeKey(const std::string& oldKey, const std::string& newKey) = 0;
    virtual std::optional<std::string> KeyByValue(const std::any& value) const = 0;
    virtual std::vector<std::string> KeysByValue(const std::any& value) const = 0;
    virtual bool RemoveKey(const std::string& key) = 0;
    virtual void RemoveKeys(const std::vector<std::string>& keys) = 0;
    virtual std::optional<std::vector<std::string>> AllKeys(std::type_index t) const = 0;
    virtual std::optional<std::vector<std::any>> AllValues(std::type_index t) const = 0;
    virtual void ClearAll() = 0;
};

namespace Detail {
/// Non-finite numbers have no JSON form, so a store refuses them.
inline bool IsStorable(float v) { return std::isfinite(v); }
inline bool IsStorable(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
inline bool IsStorable(const glm::vec3& v) { return IsStorable(glm::vec2(v)) && std::isfinite(v.z); }
inline bool IsStorable(const glm::vec4& v) { return IsStorable(glm::vec3(v)) && std::isfinite(v.w); }
template <typename T>
bool IsStorable(const T&) { return true; }
/// Logs the refusal of a value that cannot be stored (in Prefs.cpp, away from the header).
void ReportUnstorable(const std::string& key);
} // namespace Detail

template <typename T>
class Prefs : public IPrefs {
public:
    using ValueType = T;

    // Serialised snapshot; values[i] belongs to keys[i].
    std::vector<std::string> keys;
    std::vector<T> values;

    Prefs() = default;

    /// Rebuilds the snapshot from the dictionary, in its order.
    virtual void OnBeforeSerialize() {
        keys.clear();
        values.clear();
        keys.reserve(entries_.size());
        values.reserve(entries_.size());
        for (const auto& [k, v] : entries_) {
            keys.push_back(k);
            values.push_back(v);
        }
    }

    /// Rebuilds the dictionary from the snapshot: pairs in array order, a later
    /// duplicate replacing the earlier value (in the earlier entry's place).
    virtual DeserializeReport OnAfterDeserialize() {
        DeserializeReport report;
        report.unequalLength = keys.size() != values.size();
        const size_t n = std::min(keys.size(), values.size());
        entries_.clear();
        index_.clear();
        entries_.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            auto it = index_.find(keys[i]);
            if (it != index_.end()) {
                entries_[it->second].second = values[i];
                ++report.duplicateKeys;
            } else {
                index_.emplace(keys[i], entries_.size());
                entries_.emplace_back(keys[i], values[i]);
            }
        }
        return report;
    }

    // --- typed interface ---------------------------------------------------

    /// (keys[i], values[i]) of the snapshot.
    Pref<T> At(size_t i) const {
        if (i >= keys.size() || i >= values.size()) throw std::out_of_range("Index was outside the bounds of the array.");
        return {keys[i], values[i]};
    }
    /// The live value of a name; a missing name is an error.
    const T& Item(const std::string& name) const {
        auto it = index_.find(name);
        if (it == index_.end())
            throw std::out_of_range("The given key '" + name + "' was not present in the dictionary.");
        return entries_[it->second].second;
    }
    /// Sets or adds an entry.
    void SetItem(const std::string& name, const T& value) { SetPref(name, value); }

    /// The stored value; an absent name first stores the default, so the first default read sticks.
    T GetPref(const std::string& name, const T& defaultValue) {
        auto it = index_.find(name);
        if (it != index_.end()) return entries_[it->second].second;
        SetPref(name, defaultValue);
        return defaultValue;
    }
    T SetPref(const std::string& name, const T& value) {
        if (!Detail::IsStorable(value)) {
            Detail::ReportUnstorable(name);
            return value;
        }
        auto it = index_.find(name);
        if (it != index_.end()) {
            entries_[it->second].second = value;
        } else {
            index_.emplace(name, entries_.size());
            entries_.emplace_back(name, value);
        }
        return value;
    }
    bool ContainsValue(const T& value) const {
        for (const auto& e : entries_)
            if (e.second == value) return true;
        return false;
    }
    std::optional<std::string> KeyByValue(const T& value) const {
        for (const auto& e : entries_)
            if (e.second == value) return e.first;
        return std::nullopt;
    }
    std::vector<std::string> KeysByValue(const T& value) const {
        std::vector<std::string> out;
        for (const auto& e : entries_)
            if (e.second == value) out.push_back(e.first);
        return out;
    }
    /// Adds; a name that already exists is an error.
    void Add(const std::string& name, const T& value) {
        if (index_.count(name)) throw std::invalid_argument("An item with the same key has already been added. Key: " + name);
        SetPref(name, value);
    }
    void Remove(const std::string& name) { RemoveKey(name); }
    bool TryGetValue(const std::string& name, T& value) const {
        auto it = index_.find(name);
        if (it == index_.end()) return false;
        value = entries_[it->second].second;
        return true;
    }
    /// The live entries in dictionary order.
    const std::vector<std::pair<std::string, T>>& Entries() const { return entries_; }

    // --- IPrefs ------------------------------------------------------------

    std::type_index type() const override { return typeid(T); }
    size_t Length() const override { return keys.size(); }
    size_t Count() const override { return entries_.size(); }
    std::any SetPref(const std::string& key, const std::any& value) override {
        return SetPref(key, std::any_cast<const T&>(value));
    }
    std::any GetPref(const std::string& key, const std::any& defaultValue) override {
        return GetPref(key, std::any_cast<const T&>(defaultValue));
    }
    bool ContainsKey(const std::string& key) const override { return index_.count(key) != 0; }
    bool ContainsValue(const std::any& value) const override {
        if (value.type() != typeid(T)) return false;
        return ContainsValue(std::any_cast<const T&>(value));
    }
    /// Moves an entry to a new name; a new name already in use is an error (and nothing changes).
    std::string ChangeKey(const std::string& oldKey, const std::string& newKey) override {
        auto it = index_.find(oldKey);
        if (it == index_.end()) return oldKey;
        if (oldKey == newKey) return newKey;
        if (index_.count(newKey))
            throw std::invalid_argument("An item with the same key has already been added. Key: " + newKey);
        T value = entries_[it->second].second;
        RemoveKey(oldKey);
        SetPref(newKey, value);
        return newKey;
    }
    std::optional<std::string> KeyByValue(const std::any& value) const override {
        if (value.type() != typeid(T)) return std::nullopt;
        return KeyByValue(std::any_cast<const T&>(value));
    }
    std::vector<std::string> KeysByValue(const std::any& value) const override {
        if (value.type() != typeid(T)) return {};
        return KeysByValue(std::any_cast<const T&>(value));
    }
    bool RemoveKey(const std::string& key) override {
        auto it = index_.find(key);
        if (it == index_.end()) return false;
        const size_t pos = it->second;
        index_.erase(it);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
        for (auto& [k, i] : index_)
            if (i > pos) --i;
        return true;
    }
    void RemoveKeys(const std::vector<std::string>& list) override {
        for (const auto& k : list) RemoveKey(k);
    }
    std::optional<std::vector<std::string>> AllKeys(std::type_index t) const override {
        if (t != type()) return std::nullopt;
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (const auto& e : entries_) out.push_back(e.first);
        return out;
    }
    std::optional<std::vector<std::any>> AllValues(std::type_index t) const override {
        if (t != type()) return std::nullopt;
        std::vector<std::any> out;
        out.reserve(entries_.size());
        for (const auto& e : entries_) out.emplace_back(e.second);
        return out;
    }
    void ClearAll() override {
        entries_.clear();
        index_.clear();
        keys.clear();
        values.clear();
    }

private:
    std::vector<std::pair<std::string, T>> entries_;
    std::unordered_map<std::string, size_t> index_;
};

class PrefsBool : public Prefs<bool> {};
class PrefsInt : public Prefs<int32_t> {};
class PrefsFloat : public Prefs<float> {};
class PrefsVector2 : public Prefs<glm::vec2> {};
class PrefsVector3 : public Prefs<glm::vec3> {};
class PrefsVector4 : public Prefs<glm::vec4> {};
class PrefsString : public Prefs<std::string> {};

} // namespace Pellworth::LocalPreferences
