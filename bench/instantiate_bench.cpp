// Cost of copying a level-sized template: 200 objects in a two-level tree, each
// with two or three components whose references point across the hierarchy
// (all remapped in the copy), and of building that template from its JSON.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/World.h"
#include "engine/platform/FileSystem.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"

namespace {

// Writes a generated level as JSON into a temporary content folder, then times two things on it:
// copying the loaded template, and loading it from the file. The two component classes give the
// copy fields of several kinds to carry over, and the registrations at the end tie their names and
// fields to the keys in the generated text. Each benchmark makes its folder first and resets the
// world before its timed loop.
class BenchMover : public Engine::Behaviour {
public:
    float speed = 0;
    int hits = 0;
    glm::vec3 offset{0.0f};
    // References of three kinds: to an object, to another component, and in the list below to
    // transforms. The JSON names objects by "o" ids and movers by "m" ids; a transform is named by
    // its object's id.
    Engine::Ref<Engine::GameObject> target;
    Engine::Ref<BenchMover> next;
    std::vector<Engine::Ref<Engine::Transform>> points;
    void Awake() override { ++hits; }
};

// Parts set all three fields, with owner naming the mover on the same object. The root and the
// groups set only the label.
class BenchTag : public Engine::Component {
public:
    std::string label;
    Engine::Color tint;
    Engine::Ref<BenchMover> owner;
};

class ContentFolder {
public:
    ContentFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X characters in
        // place, so the pattern has to be a writable string; path_ stays empty if it fails, which
        // is what ok() tests.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-bench-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
        Engine::SetContentFolder(path_);
    }
    ~ContentFolder() {
        Engine::SetContentFolder("");
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    void Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path file = std::filesystem::path(path_) / relative;
        std::filesystem::create_directories(file.parent_path());
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a load reads it.
        std::ofstream(file) << text;
    }
    bool ok() const { return !path_.empty(); }

private:
    std::string path_;
};

/// Root, 9 groups and 190 parts: 200 objects with 390 components (beside their transforms)
/// and 760 references between them.
constexpr int kParts = 190;
std::string LevelJson() {
    std::string groups;
    int n = 0;
    for (int g = 0; g < 9; ++g) {
        std::string parts;
        // Integer division spreads the parts: the ends are 21, 42, 63 and so on to 168 and 190, so
        // eight groups get 21 parts and the last gets 22.
        const int end = (g + 1) * kParts / 9;
        // n runs on across the groups and makes the ids unique, while p restarts in each group for
        // the commas and the x position.
        for (int p = 0; n < end; ++p, ++n) {
            // The modulo closes both chains: part 189 has next 0 and far 36. A step of 37 exceeds
            // the largest group, so far lies in another group.
            const int next = (n + 1) % kParts, far = (n + 37) % kParts;
            parts += std::string(p ? "," : "") + R"({"name": "Part)" + std::to_string(n) + R"(", "id": "o)" +
                     std::to_string(n) + R"(", "transform": {"position": [)" + std::to_string(p) +
                     R"(, 0, 1], "rotation": [0, 45, 0]}, "components": [)" +
                     R"({"type": "BenchMover", "id": "m)" + std::to_string(n) + R"(", "speed": 2.5, "offset": [0, 1, 0],)" +
                     R"( "target": "o)" + std::to_string(far) + R"(", "next": "m)" + std::to_string(next) +
                     R"(", "points": ["o)" + std::to_string(next) + R"(", "o)" + std::to_string(far) + R"(", "root"]},)" +
                     R"({"type": "BenchTag", "label": "part", "tint": "#FF8000", "owner": "m)" + std::to_string(n) +
                     R"("}]})";
        }
        groups += std::string(g ? "," : "") + R"({"name": "Group)" + std::to_string(g) +
                  R"(", "components": [{"type": "BenchTag", "label": "group"}], "children": [)" + parts + "]}";
    }
    return R"({"name": "Level", "id": "root", "components": [{"type": "BenchTag", "label": "root"}], "children": [)" +
           groups + "]}";
}

void BM_InstantiateTemplate200(benchmark::State& state) {
    ContentFolder content;
    if (!content.ok()) { state.SkipWithError("no temp folder"); return; }
    content.Write("resources/Levels/Bench.json", LevelJson());
    Engine::World::Get().Reset();
    std::string error;
    auto t = Engine::Resources::Load("Levels/Bench", &error);
    if (!t) { state.SkipWithError(error.c_str()); return; }
    for (auto _ : state) {
        Engine::GameObject* copy = Engine::Instantiate(*t, glm::vec3(0), glm::quat(1, 0, 0, 0));
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        // Destroyed with the clock stopped, so copies don't pile up and their removal isn't
        // measured.
        Engine::DestroyImmediate(copy);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 200);
    // The handle is let go before the resources are unloaded and the world is reset; the folder,
    // declared first, is removed last.
    t.reset();
    Engine::Resources::UnloadAll();
    Engine::World::Get().Reset();
}
BENCHMARK(BM_InstantiateTemplate200)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

// Reading, checking and building the same template from its file (a level load before its copy).
void BM_LoadTemplate200(benchmark::State& state) {
    ContentFolder content;
    if (!content.ok()) { state.SkipWithError("no temp folder"); return; }
    content.Write("resources/Levels/Bench.json", LevelJson());
    Engine::World::Get().Reset();
    for (auto _ : state) {
        std::string error;
        auto t = Engine::Resources::Load("Levels/Bench", &error);
        // Leaves by break, not return, so that the world is still reset below.
        if (!t) { state.SkipWithError(error.c_str()); break; }
        benchmark::DoNotOptimize(t);
        t.reset();
        // Unloading in each round makes the next Load read the file again; it is part of the
        // measured time.
        Engine::Resources::UnloadAll();
    }
    Engine::World::Get().Reset();
}
BENCHMARK(BM_LoadTemplate200)->Unit(benchmark::kMicrosecond)->Repetitions(10)->ReportAggregatesOnly(true);

} // namespace

// The quoted names must match the "type" values and keys written by LevelJson. hits has no key
// there, so it starts at its default of 0.
EVADE_REGISTER_COMPONENT(BenchMover, "BenchMover",
    field(&BenchMover::speed, "speed"),
    field(&BenchMover::hits, "hits"),
    field(&BenchMover::offset, "offset"),
    field(&BenchMover::target, "target"),
    field(&BenchMover::next, "next"),
    field(&BenchMover::points, "points"))

EVADE_REGISTER_COMPONENT(BenchTag, "BenchTag",
    field(&BenchTag::label, "label"),
    field(&BenchTag::tint, "tint"),
    field(&BenchTag::owner, "owner"))
