// One frame of the loop with 500 behaviours that have an update and a fixed
// update (each moving its transform a little), at normal speed (one fixed step
// per frame) and in slow motion (the step follows the time scale).
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <memory>

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/time/Time.h"

namespace {

using namespace Engine;

class Mover : public Behaviour {
public:
    void FixedUpdate() override { velocity_ += glm::vec3(0, -9.81f, 0) * static_cast<float>(Time::deltaTime()); }
    void Update() override {
        transform()->SetLocalPosition(transform()->localPosition() + velocity_ * static_cast<float>(Time::deltaTime()));
    }
private:
    glm::vec3 velocity_{1, 0, 0};
};

void Frame(benchmark::State& state, double scale) {
    World::Get().Reset();
    SetRealClock(std::make_shared<ManualRealClock>());
    Loop::Reset();
    Time::SetTimeScale(scale);
    Time::SetFixedDeltaTime(1.0 / 60.0 * scale);   // one step per frame
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) GameObject::Create("mover")->AddComponent<Mover>();
    Loop::Tick(1.0 / 60.0);   // the Starts
    for (auto _ : state) Loop::Tick(1.0 / 60.0);
    state.counters["fixed steps/frame"] =
        benchmark::Counter(static_cast<double>(Time::fixedStepCount()) / static_cast<double>(Time::frameCount()));
    World::Get().Reset();
    Loop::Reset();
    SetRealClock(nullptr);
}

void BM_Frame(benchmark::State& state) { Frame(state, 1.0); }
void BM_FrameSlowMotion(benchmark::State& state) { Frame(state, 1.0 / 150.0); }

BENCHMARK(BM_Frame)->Arg(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSlowMotion)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace
