#include "engine/scene/Resources.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/TemplateRef.h"

namespace Engine {

bool IsContentPath(const std::string& path, std::string* why) {
    auto reject = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    if (path.empty()) return reject("the path is empty");
    if (path.front() == '/') return reject("absolute paths are not allowed");
    for (char ch : path) {
        if (ch == '\\') return reject("use '/' between folders");
        if (ch == '\0' || static_cast<unsigned char>(ch) < 0x20) return reject("the path holds a control character");
    }
    size_t start = 0;
    while (true) {
        const size_t end = path.find('/', start);
        const std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment.empty()) return reject("the path has an empty folder name");
        if (segment == "." || segment == "..") return reject("'.' and '..' may not appear in a content path");
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return true;
}

namespace {

/// A template nothing holds any more, kept parsed for its next load (a level
/// played again): the file's size and hash tell whether it changed since.
struct Kept {
    std::shared_ptr<Template> t;
    size_t size = 0;
    size_t hash = 0;
};

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<Template>> byFile;
    std::unordered_map<std::string, Kept> kept;
    std::unordered_map<std::string, std::pair<size_t, size_t>> readAs;   // file -> size, hash when parsed
};
Cache& TheCache() {
    static Cache* cache = new Cache();   // never torn down: templates free world objects
    return *cache;
}

void CollectRefs(const GameObject* go, std::vector<const TemplateRef*>& out) {
    for (auto& c : go->AllComponents())
        if (const ComponentType* type = ComponentRegistry::Find(*c))
            for (auto& f : type->fields) f->CollectTemplateRefs(*c, out);
    for (Transform* t : go->transform()->children()) CollectRefs(t->gameObject(), out);
}

} // namespace

std::string Resources::FilePath(const std::string& path) { return ContentFolder() + "/resources/" + path + ".json"; }

std::string Resources::DisplayName(const std::string& path) { return "data/resources/" + path + ".json"; }

std::shared_ptr<Template> Resources::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& message) -> std::shared_ptr<Template> {
        if (error) *error = message;
        else LogError(message);
        return nullptr;
    };
    std::string why;
    if (!IsContentPath(path, &why)) return fail("Resources: invalid resource path \"" + path + "\": " + why);

    const std::string file = FilePath(path);
    Cache& all = TheCache();
    auto& cache = all.byFile;
    if (auto it = cache.find(file); it != cache.end()) {
        if (it->second->Root()) return it->second;
        cache.erase(it);   // the world was reset under it: load afresh
    }
    std::optional<std::string> text = Files().Read(file);
    if (!text) return fail(DisplayName(path) + ": no such template");
    const size_t hash = std::hash<std::string_view>()(*text);
    if (auto it = all.kept.find(file); it != all.kept.end()) {
        Kept k = std::move(it->second);
        all.kept.erase(it);
        // Only the very bytes it was parsed from, and a world that still holds it.
        if (k.size == text->size() && k.hash == hash && k.t->Root()) {
            cache[file] = k.t;
            return k.t;
        }
    }
    std::string parseError;
    std::shared_ptr<Template> t = Template::Parse(*text, DisplayName(path), &parseError, path);
    if (!t) return fail(parseError);
    cache[file] = t;
    all.readAs[file] = {text->size(), hash};
    return t;
}

bool Resources::Exists(const std::string& path) {
    if (!IsContentPath(path)) return false;
    const std::string file = FilePath(path);
    auto& cache = TheCache().byFile;
    if (auto it = cache.find(file); it != cache.end() && it->second->Root()) return true;
    return Files().Exists(file);
}

bool Resources::IsLoaded(const std::string& path) {
    if (!IsContentPath(path)) return false;
    auto& cache = TheCache().byFile;
    auto it = cache.find(FilePath(path));
    return it != cache.end() && it->second->Root();
}

size_t Resources::LoadedCount() { return TheCache().byFile.size(); }

size_t Resources::UnloadUnused() {
    auto& cache = TheCache().byFile;
    // Mark and sweep: a template is in use when something outside the cached
    // templates holds it, or when a template in use refers to it. Templates that
    // only refer to each other (a cycle of TemplateRefs) are unused.
    std::vector<std::shared_ptr<Template>> all;
    std::unordered_set<const Template*> cached;
    std::unordered_map<const Template*, std::vector<const TemplateRef*>> refsOf;
    std::unordered_map<const Template*, long> heldInside;
    for (auto& [file, t] : cache) {
        all.push_back(t);
        cached.insert(t.get());
        auto& refs = refsOf[t.get()];
        if (GameObject* root = t->Root()) CollectRefs(root, refs);
    }
    for (auto& [owner, refs] : refsOf)
        for (const TemplateRef* r : refs)
            if (r->Held()) ++heldInside[r->Held().get()];

    std::vector<const Template*> live;
    std::unordered_set<const Template*> keep;
    for (auto& t : all) {
        // Holders counted so far: the cache, `all`, and the TemplateRefs inside cached templates.
        const long outside = t.use_count() - 2 - heldInside[t.get()];
        if (outside > 0 && keep.insert(t.get()).second) live.push_back(t.get());
    }
    while (!live.empty()) {
        const Template* t = live.back();
        live.pop_back();
        for (const TemplateRef* r : refsOf[t]) {
            const Template* target = r->Held().get();
            if (target && cached.count(target) && keep.insert(target).second) live.push_back(target);
        }
    }
    // Released templates stay parsed (with what they refer to), so a level loaded
    // again is not read again; ForgetParsed or UnloadAll lets them go.
    size_t released = 0;
    auto& kept = TheCache().kept;
    auto& readAs = TheCache().readAs;
    for (auto it = cache.begin(); it != cache.end();) {
        if (keep.count(it->second.get())) {
            ++it;
            continue;
        }
        if (auto read = readAs.find(it->first); read != readAs.end())
            kept[it->first] = Kept{it->second, read->second.first, read->second.second};
        it = cache.erase(it);
        ++released;
    }
    return released;
}

size_t Resources::ForgetParsed() {
    auto& kept = TheCache().kept;
    const size_t n = kept.size();
    std::vector<std::shared_ptr<Template>> dropped;
    for (auto& [file, k] : kept) {
        if (GameObject* root = k.t->Root()) {
            std::vector<const TemplateRef*> refs;
            CollectRefs(root, refs);
            for (const TemplateRef* r : refs) r->Release();   // breaks cycles
        }
        dropped.push_back(std::move(k.t));
    }
    kept.clear();
    return n;   // `dropped` goes last: the templates free their prototypes here
}

void Resources::UnloadAll() {
    ForgetParsed();
    TheCache().byFile.clear();
}

} // namespace Engine
