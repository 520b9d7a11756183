#include "engine/scene/Resources.h"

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

struct Cache {
    std::unordered_map<std::string, std::shared_ptr<Template>> byFile;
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
    auto& cache = TheCache().byFile;
    if (auto it = cache.find(file); it != cache.end()) {
        if (it->second->Root()) return it->second;
        cache.erase(it);   // the world was reset under it: load afresh
    }
    std::optional<std::string> text = Files().Read(file);
    if (!text) return fail(DisplayName(path) + ": no such template");
    std::string parseError;
    std::shared_ptr<Template> t = Template::Parse(*text, DisplayName(path), &parseError, path);
    if (!t) return fail(parseError);
    cache[file] = t;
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
    size_t released = 0;
    for (auto it = cache.begin(); it != cache.end();) {
        if (keep.count(it->second.get())) {
            ++it;
            continue;
        }
        for (const TemplateRef* r : refsOf[it->second.get()]) r->Release();   // breaks cycles
        it = cache.erase(it);
        ++released;
    }
    return released;   // `all` goes last: the released templates free their prototypes here
}

void Resources::UnloadAll() { TheCache().byFile.clear(); }

} // namespace Engine
