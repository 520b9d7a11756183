// The scheduler with 10,000 pending calls: the cost of a pass when nothing is due
// (most frames), of scheduling and cancelling, and of a frame where a steady
// trickle of calls comes due and is replaced.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace {

using namespace Engine;

constexpr int kPending = 10000;

void Fresh() {
    World::Get().Reset();
    SetRealClock(std::make_shared<ManualRealClock>());
    Loop::Reset();
}

// Delays spread over 100 to 200 s, so nothing comes due while measuring.
void FillFarAway(int n) {
    Scheduler& s = Scheduler::Get();
    for (int i = 0; i < n; ++i) s.CallAfter(100.0 + (i % 1000) * 0.1, [] {});
}

void BM_IdlePassWith10kPending(benchmark::State& state) {
    Fresh();
    FillFarAway(kPending);
    Scheduler& s = Scheduler::Get();
    for (auto _ : state) {
        s.RunUpdatePass();
        s.RunLatePass();
        s.RunFixedPass();
    }
    Scheduler::Get().Reset();
}
BENCHMARK(BM_IdlePassWith10kPending)->Unit(benchmark::kNanosecond);

void BM_ScheduleAndCancelWith10kPending(benchmark::State& state) {
    Fresh();
    FillFarAway(kPending);
    Scheduler& s = Scheduler::Get();
    int counter = 0;
    for (auto _ : state) {
        TimerHandle h = s.CallAfter(50.0, [&counter] { ++counter; });
        s.Cancel(h);
    }
    benchmark::DoNotOptimize(counter);
    Scheduler::Get().Reset();
}
BENCHMARK(BM_ScheduleAndCancelWith10kPending)->Unit(benchmark::kNanosecond);

void BM_FrameFiringAndRefilling(benchmark::State& state) {
    // 10,000 calls with delays spread over 10 s: about 17 come due each frame of
    // 1/60 s, and each schedules its replacement, so the count stays at 10,000.
    Fresh();
    Scheduler& s = Scheduler::Get();
    struct Refill {
        static void Make(Scheduler& s, int i) { s.CallAfter(10.0, [&s, i] { Make(s, i); }); }
    };
    for (int i = 0; i < kPending; ++i) s.CallAfter((i % 600) / 60.0, [&s, i] { Refill::Make(s, i); });
    for (auto _ : state) Loop::Tick(1.0 / 60.0);
    state.counters["pending"] = static_cast<double>(s.PendingCount());
    Scheduler::Get().Reset();
    World::Get().Reset();
}
BENCHMARK(BM_FrameFiringAndRefilling)->Unit(benchmark::kMicrosecond);

void BM_OwnerBoundCallsDieWithTheirOwners(benchmark::State& state) {
    // Destroying an object that owns 10 of the 10,000 pending calls.
    Fresh();
    FillFarAway(kPending);
    Scheduler& s = Scheduler::Get();
    for (auto _ : state) {
        state.PauseTiming();
        GameObject* owner = GameObject::Create("owner");
        for (int i = 0; i < 10; ++i) s.CallAfter(100.0, [] {}, {.owner = owner});
        state.ResumeTiming();
        Destroy(owner);
        state.PauseTiming();
        World::Get().FlushDestroyed();
        state.ResumeTiming();
    }
    Scheduler::Get().Reset();
    World::Get().Reset();
}
BENCHMARK(BM_OwnerBoundCallsDieWithTheirOwners)->Unit(benchmark::kNanosecond);

} // namespace
