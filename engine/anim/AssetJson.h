#pragma once
// Small helpers shared by the animation loaders (clip banks, controllers, rigs).
// Every value is read with its JSON path so that a rejected file says exactly
// where it went wrong: "Animations/Player.json: /clips/Run/keys/2/t: expected a number".
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace Engine {

/// A malformed animation asset. The message carries the JSON path; loaders add the file.
class AssetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace AssetJson {

using Json = nlohmann::json;

inline std::string Child(const std::string& path, const std::string& key) { return path + "/" + key; }
inline std::string Child(const std::string& path, size_t index) { return path + "/" + std::to_string(index); }

[[noreturn]] inline void Fail(const std::string& path, const std::string& what) {
    throw AssetError((path.empty() ? std::string("/") : path) + ": " + what);
}

inline const Json& JsonObject(const Json& j, const std::string& path) {
    if (!j.is_object()) Fail(path, "expected an object");
    return j;
}
inline const Json& JsonArray(const Json& j, const std::string& path) {
    if (!j.is_array()) Fail(path, "expected an array");
    return j;
}
inline float Number(const Json& j, const std::string& path) {
    if (!j.is_number()) Fail(path, "expected a number");
    double v = j.get<double>();
    if (!std::isfinite(v)) Fail(path, "expected a finite number");
    return static_cast<float>(v);
}
inline bool Bool(const Json& j, const std::string& path) {
    if (!j.is_boolean()) Fail(path, "expected true or false");
    return j.get<bool>();
}
inline std::string String(const Json& j, const std::string& path) {
    if (!j.is_string()) Fail(path, "expected a string");
    return j.get<std::string>();
}
inline glm::vec3 Vec3(const Json& j, const std::string& path) {
    if (!j.is_array() || j.size() != 3) Fail(path, "expected an array of three numbers");
    return {Number(j[0], Child(path, 0)), Number(j[1], Child(path, 1)), Number(j[2], Child(path, 2))};
}

/// Optional member: nullptr when absent.
inline const Json* Find(const Json& obj, const char* key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
inline const Json& Required(const Json& obj, const char* key, const std::string& path) {
    const Json* v = Find(obj, key);
    if (!v) Fail(path, std::string("missing \"") + key + "\"");
    return *v;
}
inline float NumberOr(const Json& obj, const char* key, const std::string& path, float fallback) {
    const Json* v = Find(obj, key);
    return v ? Number(*v, Child(path, key)) : fallback;
}
inline bool BoolOr(const Json& obj, const char* key, const std::string& path, bool fallback) {
    const Json* v = Find(obj, key);
    return v ? Bool(*v, Child(path, key)) : fallback;
}
inline std::string StringOr(const Json& obj, const char* key, const std::string& path, const std::string& fallback) {
    const Json* v = Find(obj, key);
    return v ? String(*v, Child(path, key)) : fallback;
}
/// Members not in `known` are refused, so a typo ("lenght") is caught instead of ignored.
inline void OnlyKeys(const Json& obj, std::initializer_list<const char*> known, const std::string& path) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool ok = false;
        for (const char* k : known)
            if (it.key() == k) { ok = true; break; }
        if (!ok) Fail(Child(path, it.key()), "unknown member");
    }
}

/// Reads data/resources/<resourcePath>.json from the content folder and parses it.
/// Throws AssetError naming the file when it is missing or not JSON.
Json ReadResource(const std::string& resourcePath, std::string* fileLabel = nullptr);

/// The loaded assets of one kind, by resource path: each file is read and parsed
/// once. A file reached again while it is still being parsed (a bank that
/// includes itself, directly or through others) is refused with an AssetError
/// instead of recursing without end; a file that failed is not kept, so a later
/// load tries it again.
template <class Asset>
class AssetCache {
public:
    /// `parse(json, label)` builds the asset; `label` names the file for messages.
    template <class Parse>
    std::shared_ptr<const Asset> Load(const std::string& resourcePath, Parse&& parse) {
        if (auto it = loaded_.find(resourcePath); it != loaded_.end()) return it->second;
        if (loading_.count(resourcePath)) throw AssetError(resourcePath + ".json: included by itself");
        std::string label;
        const Json json = ReadResource(resourcePath, &label);
        loading_.insert(resourcePath);
        struct Finished {
            std::set<std::string>& loading;
            const std::string& path;
            ~Finished() { loading.erase(path); }
        } finished{loading_, resourcePath};
        std::shared_ptr<const Asset> asset = parse(json, label);
        loaded_[resourcePath] = asset;
        return asset;
    }
    void Clear() { loaded_.clear(); }

private:
    std::map<std::string, std::shared_ptr<const Asset>> loaded_;
    std::set<std::string> loading_;
};

} // namespace AssetJson
} // namespace Engine
