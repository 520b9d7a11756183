// Cost of a durable save: one atomic write (temp file, fsync, rename, folder fsync)
// of a profile-sized file, and the start-up burst of a hundred saves in a row.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/platform/FileSystem.h"

namespace {

// A fresh folder for one benchmark run, removed on destruction. When mkdtemp fails, path_ falls
// back to the shared /tmp itself, which the destructor must leave alone.
class BenchFolder {
public:
    BenchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so pattern
        // holds the real folder name afterwards.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-bench-XXXXXX";
        path_ = ::mkdtemp(pattern.data()) ? pattern : std::string("/tmp");
    }
    ~BenchFolder() {
        std::error_code ec;
        // Without the comparison the fallback case would wipe /tmp. The error_code overload keeps
        // a failed removal from throwing out of the destructor.
        if (path_ != "/tmp") std::filesystem::remove_all(path_, ec);
    }
    std::string File(const char* name) const { return path_ + "/" + name; }
private:
    std::string path_;
};

void BM_WriteAtomic(benchmark::State& state) {
    BenchFolder folder;
    Engine::RealFileSystem fs;
    const std::string bytes(static_cast<size_t>(state.range(0)), 'x');
    const std::string path = folder.File("profile.json");
    for (auto _ : state)
        if (!fs.WriteAtomic(path, bytes)) state.SkipWithError("write failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WriteAtomic)->Arg(4 << 10)->Arg(64 << 10)->Unit(benchmark::kMicrosecond);

void BM_HundredSaves(benchmark::State& state) {
    BenchFolder folder;
    Engine::RealFileSystem fs;
    const std::string bytes(4 << 10, 'x');
    const std::string path = folder.File("profile.json");
    // One iteration is the whole burst, so the reported time divided by 100 is the cost of one
    // save.
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            if (!fs.WriteAtomic(path, bytes)) state.SkipWithError("write failed");
}
BENCHMARK(BM_HundredSaves)->Unit(benchmark::kMillisecond);

} // namespace
