/*
 * Looks up getters in one process-wide table, keyed by type and then by name, and follows dotted
 * names through it. Registration and lookup take the same mutex, but a lookup hands back a copy of
 * the getter, so it is called with the lock already released. The value read for one part supplies
 * the type on which the next part is looked up.
 */
#include "core/util/ReflectionHelpers.h"

#include <map>
#include <mutex>
#include <vector>

#include "core/util/Log.h"

namespace Tolvar::Utils {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::type_index, std::map<std::string, StaticProperties::Getter, std::less<>>> properties;
    std::map<std::type_index, std::vector<std::type_index>> bases;
};

// A function-local static is built on first use, so a static initialiser in another source file
// can register before this file's own statics are set up.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

// Depth-first through the registered bases; `seen` guards against a cycle.
std::optional<StaticProperties::Getter> FindLocked(Registry& r, std::type_index type, std::string_view name,
                                                   std::vector<std::type_index>& seen) {
    // A base reached by two routes is also searched only once, which loses nothing: its first
    // visit found no match.
    for (auto t : seen)
        if (t == type) return std::nullopt;
    seen.push_back(type);
    // Own properties come before bases, so a derived registration hides a base's of the same name.
    if (auto it = r.properties.find(type); it != r.properties.end())
        if (auto p = it->second.find(name); p != it->second.end()) return p->second;
    if (auto it = r.bases.find(type); it != r.bases.end())
        for (auto base : it->second)
            if (auto found = FindLocked(r, base, name, seen)) return found;
    return std::nullopt;
}

} // namespace

void StaticProperties::Add(std::type_index type, const std::string& name, Getter getter) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.properties[type][name] = std::move(getter);
}

void StaticProperties::AddBase(std::type_index type, std::type_index base) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto& list = r.bases[type];
    for (auto b : list)
        if (b == base) return;
    // Bases are searched in this order, so the earlier one wins when two offer the same name.
    list.push_back(base);
}

std::optional<StaticProperties::Getter> StaticProperties::Find(std::type_index type, std::string_view name) {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<std::type_index> seen;
    return FindLocked(r, type, name, seen);
}

void StaticProperties::Clear() {
    auto& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.properties.clear();
    r.bases.clear();
}

std::any ReflectionHelpers::GetPropValue(const std::any& obj, std::string_view name) {
    const Core::LogCaller caller("ReflectionHelpers");
    std::any current = obj;
    std::size_t begin = 0;
    while (current.has_value()) {
        std::size_t dot = name.find('.', begin);
        // For "Instance.Level" the first pass takes 8 characters and moves begin to 9; the second
        // finds no dot and takes the rest.
        std::string_view part = name.substr(begin, dot == std::string_view::npos ? std::string_view::npos : dot - begin);
        Core::Log::Info(caller, "Getting property of : " + std::string(part));
        // The getter runs outside the registry's lock: it may read properties itself.
        auto getter = StaticProperties::Find(std::type_index(current.type()), part);
        if (!getter) {
            Core::Log::Info(caller, "Prop info is null : " + std::string(part));
            return {};
        }
        current = (*getter)();
        if (dot == std::string_view::npos) break;
        begin = dot + 1;
    }
    return current;
}

} // namespace Tolvar::Utils
