// The game as a whole, headless (the budgets are in scripts/bench and
// docs/performance.md):
//   BusyCheckpointFrame/<n>  one frame at a checkpoint with n enemies and their n
//                            bullets in the air (flow, enemies, the projectiles'
//                            path tests, physics, animation, IK, the interface
//                            model); its cost per enemy should not grow with n
//   LevelBuild               a load of the game scene with its level, over all
//                            the levels; reports the slowest level's median
//   OneLevelBuild/<level>    one level's load again and again (for profiling)
//   StartupToFirstFrame      the services, the save, the layer table, the scene
//                            and its first frame, as a launch does
//   LevelSimulation/<level>  a whole level replayed from the touches a bot run
//                            made (bench/recordings/), no bot thinking; game
//                            seconds per wall second
//   BotDecision              one step of the skilled bot at a busy checkpoint
//   TornadoFrame             one frame at a checkpoint of six with the tornado
//                            blowing, taken in the dodge, and all six bullets
//                            turned back by it flying to their shooters (the
//                            funnel, the dust, the returning bullets, the thinned
//                            body)
//   WholeLevel/<level>       a whole level played by the skilled bot
//
// `game_run_bench --record-touches` plays the recorded levels with the bot and
// writes their recordings again (after a change of the levels or of the game's
// rules, a recording no longer plays the same run).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <time.h>

#include <SDL.h>
#include <SDL_mixer.h>
#include <glm/gtc/quaternion.hpp>

#include "app/Autoplay.h"
#include "app/Program.h"
#include "bench/BenchDataFolder.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/SdlMixerOutput.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/input/TouchRecording.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Random.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/TriggerShooter.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/gameplay/player/TornadoManager.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/AdServices.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void FreshRun() {
    Engine::World::Get().Reset();
    Engine::Touch::Get().Reset();
    Engine::SetRealClock(std::make_shared<Engine::ManualRealClock>());
    Engine::Loop::Reset();
    Engine::Loop::SetPacing(Engine::Pacing::Fixed);
    Engine::Loop::SetFrameSeconds(kFrame);
    Engine::PhysicsSettings::LoadProjectTable();
}

int LiveBullets() {
    int n = 0;
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>())
        if (b->IsOut() && b->IsBulletFired) ++n;
    return n;
}

/// The first checkpoint's trigger volume of the loaded level.
TriggerShooter* FirstShooter() {
    const auto checkpoints = GameManager::LevelCheckpoints();
    TriggerShooter* best = nullptr;
    for (TriggerShooter* t : Engine::World::Get().FindObjectsOfType<TriggerShooter>())
        if (!best || !t->EnemiesAtThisPoint.empty()) {
            best = t;
            break;
        }
    (void)checkpoints;
    return best;
}

/// Loads the level and stands `count` enemies at its first checkpoint (copies of
/// its own beside them), starts the run and steps until as many of their bullets
/// are in the air. False when the level never got there.
bool ReachBusyCheckpoint(int level, int count) {
    FreshRun();
    Tolvar::Utils::UserPrefs::SetLevelNo(level, false);
    if (!Engine::SceneManager::LoadSceneNow("Game")) return false;
    TriggerShooter* shooter = FirstShooter();
    if (!shooter || shooter->EnemiesAtThisPoint.empty()) return false;
    const size_t original = shooter->EnemiesAtThisPoint.size();
    for (size_t i = 0; shooter->EnemiesAtThisPoint.size() < static_cast<size_t>(count); ++i) {
        EnemyRoot* model = shooter->EnemiesAtThisPoint[i % original].Get();
        if (!model) return false;
        Engine::Transform* t = model->transform();
        // Side by side in rows behind the checkpoint's own, so every one has a clear shot.
        const float side = (i % 2 ? -1.0f : 1.0f) * (1.2f + 0.6f * static_cast<float>((i / 2) % 6));
        const float back = 1.5f * static_cast<float>(i / 12);
        Engine::GameObject* copy = Engine::Instantiate(
            model->gameObject(), t->position() + t->right() * side - t->forward() * back, t->rotation(), t->parent());
        shooter->EnemiesAtThisPoint.emplace_back(copy->GetComponent<EnemyRoot>());
    }
    for (int i = 0; i < 3; ++i) Engine::Loop::Tick(kFrame);
    if (GameManager* gm = GameManager::Instance()) gm->TappedToStart();
    for (int i = 0; i < 60 * 60; ++i) {
        Engine::Loop::Tick(kFrame);
        if (LiveBullets() >= count) return true;
    }
    return false;
}

/// The first level from 20 on whose first checkpoint gets `count` bullets in the air.
int BusyLevel(int count) {
    static std::map<int, int> found;   // the search costs seconds: once per count
    if (auto it = found.find(count); it != found.end()) return it->second;
    int level = 0;
    for (int candidate = 20; candidate <= 30 && !level; ++candidate)
        if (ReachBusyCheckpoint(candidate, count)) level = candidate;
    return found[count] = level;
}

/// The bullets in the air now.
std::vector<Engine::Ref<Bullet>> FlyingBullets() {
    std::vector<Engine::Ref<Bullet>> flying;
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>())
        if (b->IsOut() && b->IsBulletFired) flying.emplace_back(b);
    return flying;
}

void BM_BusyCheckpointFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int level = BusyLevel(count);
    if (!level || !ReachBusyCheckpoint(level, count)) {
        state.SkipWithError("no checkpoint had its bullets in the air");
        return;
    }
    state.counters["level"] = level;
    // The bullets are found once per set-up, outside the frames measured: a search
    // of the whole world every frame would cost more than the frame itself.
    std::vector<Engine::Ref<Bullet>> flying;
    auto gather = [&] { flying = FlyingBullets(); };
    gather();
    double bullets = 0, frames = 0;
    for (auto _ : state) {
        Engine::Loop::Tick(kFrame);
        int live = 0;
        for (const auto& ref : flying)
            if (const Bullet* b = ref.Get(); b && b->IsOut() && b->IsBulletFired) ++live;
        bullets += live;
        ++frames;
        const PlayerController* p = PlayerController::Instance();
        // Once the bullets are gone (or have ended the run), set the scene up again.
        if (live == 0 || !p || p->CurrPlayerState.Value() == PlayerState::Dead) {
            state.PauseTiming();
            if (!ReachBusyCheckpoint(level, count)) state.SkipWithError("the checkpoint could not be set up again");
            gather();
            state.ResumeTiming();
        }
    }
    state.counters["bullets in the air"] = frames > 0 ? bullets / frames : 0;
    state.counters["time scale"] = Engine::Time::timeScale();
    Engine::World::Get().Reset();
}

constexpr int kLevels = 70;

// Every level is built once untimed first (its template read, as after the first
// load of a session); each round then builds every level once, and the slowest
// level's median is what the budget is about.
void BM_LevelBuild(benchmark::State& state) {
    FreshRun();
    std::vector<std::vector<double>> samples(kLevels + 1);
    for (int level = 1; level <= kLevels; ++level) {
        Tolvar::Utils::UserPrefs::SetLevelNo(level, false);
        Engine::SceneManager::LoadSceneNow("Game");
    }
    for (auto _ : state) {
        double round = 0;
        for (int level = 1; level <= kLevels; ++level) {
            Tolvar::Utils::UserPrefs::SetLevelNo(level, false);
            const auto start = std::chrono::steady_clock::now();
            const bool loaded = Engine::SceneManager::LoadSceneNow("Game");
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            benchmark::DoNotOptimize(loaded);
            samples[level].push_back(seconds);
            round += seconds;
        }
        state.SetIterationTime(round / kLevels);   // the mean level
    }
    double slowest = 0;
    int slowestLevel = 0;
    for (int level = 1; level <= kLevels; ++level) {
        auto& v = samples[level];
        if (v.empty()) continue;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        if (v[v.size() / 2] > slowest) {
            slowest = v[v.size() / 2];
            slowestLevel = level;
        }
    }
    state.counters["slowest_ms"] = slowest * 1e3;
    state.counters["slowest_level"] = slowestLevel;
    Engine::World::Get().Reset();
}

// One level built again and again, its templates already read: the slowest
// level of BM_LevelBuild, for profiling.
void BM_OneLevelBuild(benchmark::State& state) {
    FreshRun();
    Tolvar::Utils::UserPrefs::SetLevelNo(static_cast<int>(state.range(0)), false);
    Engine::SceneManager::LoadSceneNow("Game");
    for (auto _ : state) benchmark::DoNotOptimize(Engine::SceneManager::LoadSceneNow("Game"));
    Engine::World::Get().Reset();
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    Engine::ResetDataFolder();
    for (auto _ : state) {
        FreshRun();
        Engine::Resources::UnloadAll();
        Engine::Application::ResetForTests();
        {
            Evade::Detail::GameServices services;
            Engine::SeedAll(7);
            LocalAdNetworkOptions adOptions;
            adOptions.script = AdScript::None;
            AdServicesScope ads(adOptions);
            Engine::PhysicsSettings::LoadProjectTable();
            Engine::SceneManager::LoadSceneNow("Game");
            services.LoadRemoteConfig(std::nullopt);
            Engine::Loop::Tick(kFrame);
            state.PauseTiming();
            Engine::World::Get().Reset();
        }
        state.ResumeTiming();
    }
}

void BM_WholeLevel(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    int won = 0, played = 0;
    for (auto _ : state) {
        FreshRun();
        Engine::Application::ResetForTests();
        Tolvar::Utils::UserPrefs::SetLevelNo(level, false);
        Engine::SceneManager::LoadSceneNow("Game");
        std::ostringstream out;
        Evade::AutoplayOptions options;
        options.levels = 1;
        options.seed = 11;
        Evade::AutoplaySession session(options, out);
        const auto start = std::chrono::steady_clock::now();
        Engine::Loop::RunUntilQuit();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        for (const auto& r : session.Records()) {
            gameSeconds += r.seconds;
            won += r.result == Evade::LevelResult::won;
            ++played;
        }
    }
    state.counters["game s per wall s"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["won"] = played > 0 ? static_cast<double>(won) / played : 0;
    Engine::World::Get().Reset();
}

// --- Recorded levels ----------------------------------------------------------------

constexpr int kRecordedLevels[] = {1, 25, 41, 70};
constexpr uint64_t kRecordSeed = 11;
// A level that has not ended this long after its last recorded touch has gone
// astray from its recording.
constexpr int kGraceFrames = 60 * 60;

std::string RecordingPath(int level) {
    char name[64];
    std::snprintf(name, sizeof name, "/recordings/level-%02d.touches", level);
    return std::string(EVADE_BENCH_DIR) + name;
}

/// The level loaded afresh with the game's random numbers seeded, as both the
/// recorded run and its replays start.
void StartLevel(int level) {
    FreshRun();
    Engine::Application::ResetForTests();
    Engine::SeedAll(kRecordSeed);
    Tolvar::Utils::UserPrefs::SetLevelNo(level, false);
    Engine::SceneManager::LoadSceneNow("Game");
}

bool LevelOver() {
    const GameManager* gm = GameManager::Instance();
    if (!gm) return true;
    const GameState s = gm->GetGameState();
    return s == GameState::GameSuccess || s == GameState::GameFailed;
}

/// Plays each recorded level with the skilled bot and writes what it touched.
int RecordTouches() {
    for (int level : kRecordedLevels) {
        StartLevel(level);
        Engine::TouchRecording recording;
        std::ostringstream out;
        {
            Engine::TouchRecorder recorder(recording);
            Evade::AutoplayOptions options;
            options.levels = 1;
            options.seed = kRecordSeed;
            Evade::AutoplaySession session(options, out);
            // Up to the level's end: what the bot does on the end screens is not the level.
            for (int frame = 0; frame < 60 * 600 && !LevelOver(); ++frame) Engine::Loop::Tick(kFrame);
        }
        std::ofstream file(RecordingPath(level), std::ios::binary | std::ios::trunc);
        file << recording.Save();
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", RecordingPath(level).c_str());
            return 1;
        }
        std::printf("level %d: %zu touch events, %s\n", level, recording.events.size(),
                    GameManager::Instance() && GameManager::Instance()->GetGameState() == GameState::GameSuccess
                        ? "won" : "not won");
    }
    Engine::World::Get().Reset();
    return 0;
}

std::optional<Engine::TouchRecording> LoadRecording(int level, std::string& error) {
    std::ifstream file(RecordingPath(level), std::ios::binary);
    if (!file) {
        error = RecordingPath(level) + ": missing (make it with game_run_bench --record-touches)";
        return std::nullopt;
    }
    std::stringstream text;
    text << file.rdbuf();
    auto r = Engine::TouchRecording::Parse(text.str(), &error);
    if (!r) error = RecordingPath(level) + ": " + error;
    return r;
}

void BM_LevelSimulation(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    std::string error;
    const auto recording = LoadRecording(level, error);
    if (!recording) {
        state.SkipWithError(error.c_str());
        return;
    }
    const uint64_t lastFrame = recording->events.empty() ? 0 : recording->events.back().frame;
    double gameSeconds = 0, wallSeconds = 0;
    int won = 0, played = 0, awake = 0, dynamic = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StartLevel(level);
        state.ResumeTiming();
        const double startGame = Engine::Time::unscaledTime();
        const auto start = std::chrono::steady_clock::now();
        {
            Engine::TouchReplay replay(*recording);
            for (uint64_t frame = 0; frame < lastFrame + kGraceFrames && !LevelOver(); ++frame)
                Engine::Loop::Tick(kFrame);
        }
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += Engine::Time::unscaledTime() - startGame;
        const GameManager* gm = GameManager::Instance();
        won += gm && gm->GetGameState() == GameState::GameSuccess;
        ++played;
        state.PauseTiming();
        awake = dynamic = 0;
        for (const Engine::Rigidbody* rb : Engine::World::Get().FindObjectsOfType<Engine::Rigidbody>())
            if (!rb->isKinematic()) {
                ++dynamic;
                awake += !rb->IsSleeping();
            }
        state.ResumeTiming();
    }
    state.counters["dynamic bodies"] = dynamic;
    state.counters["awake at the end"] = awake;
    state.counters["game_seconds_per_second"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["game_seconds"] = played > 0 ? gameSeconds / played : 0;
    state.counters["won"] = played > 0 ? static_cast<double>(won) / played : 0;
    Engine::World::Get().Reset();
}

// The bot's thinking alone, at a busy checkpoint: what it sees, plans and does in
// one step (the frames between its steps are not measured).
void BM_BotDecision(benchmark::State& state) {
    const int level = BusyLevel(6);
    if (!level || !ReachBusyCheckpoint(level, 6)) {
        state.SkipWithError("no checkpoint had its bullets in the air");
        return;
    }
    Evade::AutoplayBot bot(Evade::AutoplayPolicy::skilled, kRecordSeed);
    bot.NewLevel();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bot.Step();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        Engine::Loop::Tick(kFrame);
        if (LevelOver() || LiveBullets() == 0) {
            if (!ReachBusyCheckpoint(level, 6)) state.SkipWithError("the checkpoint could not be set up again");
            bot.NewLevel();
        }
    }
    Engine::World::Get().Reset();
}

} // namespace

// The same frame while the sound device's thread mixes the music and eight
// looping effects (SDL's dummy driver where there is no sound card): what the
// audio thread adds to a busy frame. Wall and CPU times of the frame swing by
// more than the audio could add on a shared machine, so the mixer's own cost is
// read from its thread's CPU time (the thread found from inside SDL_mixer's
// post-mix hook, which runs on it after every mixed buffer):
//   audio_cpu_share      the mixer thread's CPU time over the run's wall time:
//                        what it takes from the frame if it shares its core
//   audio_us_per_frame   its CPU time per 1/60 s of sound mixed (one frame of play)
//   audio_realtime       seconds of sound mixed per wall second (1: it kept up)
namespace {
struct MixerClock {
    std::atomic<uint64_t> cpuNs{0};   // the mixer thread's CPU time at its last buffer
    std::atomic<uint64_t> bytes{0};   // bytes of sound mixed
    std::atomic<uint64_t> buffers{0};
};
MixerClock gMixer;

void OnMixed(void*, Uint8*, int len) {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) == 0)
        gMixer.cpuNs.store(static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec),
                           std::memory_order_relaxed);
    gMixer.bytes.fetch_add(static_cast<uint64_t>(len), std::memory_order_relaxed);
    gMixer.buffers.fetch_add(1, std::memory_order_release);
}

/// Waits for the mixer's next buffer and returns its thread's CPU time then and
/// the bytes mixed up to it; false when no buffer came for a second.
bool NextBuffer(uint64_t& cpuNs, uint64_t& bytes) {
    const uint64_t seen = gMixer.buffers.load(std::memory_order_acquire);
    for (int i = 0; i < 200 && gMixer.buffers.load(std::memory_order_acquire) == seen; ++i) SDL_Delay(5);
    if (gMixer.buffers.load(std::memory_order_acquire) == seen) return false;
    cpuNs = gMixer.cpuNs.load(std::memory_order_relaxed);
    bytes = gMixer.bytes.load(std::memory_order_relaxed);
    return true;
}
} // namespace

void BM_BusyCheckpointFrameWithAudio(benchmark::State& state) {
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine::SdlMixerOutput device;
    if (!device.Open()) {
        state.SkipWithError("no sound device");
        return;
    }
    Engine::AudioOutput::Install(&device);
    for (const char* clip : {"Music", "ShotShotgun1", "ShotRifle1", "ManScream1", "WomanScream1", "HumanHit1",
                             "TimeWarpStart", "DeathMachineGunRecharge", "ChestOpen"})
        device.Start(Engine::AudioClips::Get(clip), 0.3f, true);
    Mix_SetPostMix(OnMixed, nullptr);
    uint64_t cpu0 = 0, bytes0 = 0, cpu1 = 0, bytes1 = 0;
    const bool started = NextBuffer(cpu0, bytes0);
    const auto wall0 = std::chrono::steady_clock::now();
    BM_BusyCheckpointFrame(state);
    const bool ended = started && NextBuffer(cpu1, bytes1);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    Mix_SetPostMix(nullptr, nullptr);
    Engine::AudioOutput::Remove(&device);
    if (!ended || cpu1 < cpu0) return;   // the mixer stopped or its clock cannot be read: nothing to report
    const double cpu = 1e-9 * static_cast<double>(cpu1 - cpu0);
    const double mixedSeconds = static_cast<double>(bytes1 - bytes0) / (4.0 * Engine::kAudioRate);
    state.counters["audio_cpu_share"] = wall > 0 ? cpu / wall : 0;
    state.counters["audio_us_per_frame"] = mixedSeconds > 0 ? 1e6 * cpu / (mixedSeconds * 60.0) : 0;
    state.counters["audio_realtime"] = wall > 0 ? mixedSeconds / wall : 0;
}

int ReturningBullets() {
    int n = 0;
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>())
        if (b->IsOut() && b->IsBulletFired && b->IsReturning()) ++n;
    return n;
}

/// The busy checkpoint of six with the tornado taken as a player takes it: in the
/// dodge the bullets' approach starts (the offer shows only then), stepped on until
/// all six bullets have reached the thinned player and are flying back to their
/// shooters. False when that never came about.
bool ReachTornadoOn(int level) {
    if (!ReachBusyCheckpoint(level, 6)) return false;
    TornadoManager* tornado = TornadoManager::Instance();
    const PlayerController* player = PlayerController::Instance();
    if (!tornado || !player) return false;
    for (int i = 0; i < 60 * 10 && player->CurrPlayerState.Value() != PlayerState::Dodging; ++i)
        Engine::Loop::Tick(kFrame);
    if (player->CurrPlayerState.Value() != PlayerState::Dodging) return false;
    tornado->ActivateTornado();
    // At 0.4 speed the last of them, three units off when the dodge began, is back
    // within a second of real time; ten is the give-up.
    for (int i = 0; i < 60 * 10 && tornado->IsTornadoOn() && ReturningBullets() < 6; ++i)
        Engine::Loop::Tick(kFrame);
    return tornado->IsTornadoOn() && ReturningBullets() >= 6;
}

void BM_TornadoFrame(benchmark::State& state) {
    int level = 0;
    for (int candidate = 20; candidate <= 30 && !level; ++candidate)
        if (ReachTornadoOn(candidate)) level = candidate;
    if (!level) {
        state.SkipWithError("no checkpoint had its six bullets turned back by the tornado");
        return;
    }
    state.counters["level"] = level;
    // Found once per set-up, as in the busy frame.
    std::vector<Engine::Ref<Bullet>> flying;
    auto gather = [&] { flying = FlyingBullets(); };
    gather();
    double returning = 0, live = 0, frames = 0;
    for (auto _ : state) {
        Engine::Loop::Tick(kFrame);
        int back = 0, out = 0;
        for (const auto& ref : flying)
            if (const Bullet* b = ref.Get(); b && b->IsOut() && b->IsBulletFired) {
                ++out;
                if (b->IsReturning()) ++back;
            }
        returning += back;
        live += out;
        ++frames;
        if (out == 0) {
            state.PauseTiming();
            if (!ReachTornadoOn(level)) state.SkipWithError("the tornado could not be set up again");
            gather();
            state.ResumeTiming();
        }
    }
    state.counters["bullets turned back"] = frames > 0 ? returning / frames : 0;
    state.counters["bullets in the air"] = frames > 0 ? live / frames : 0;
    state.counters["time scale"] = Engine::Time::timeScale();
    Engine::World::Get().Reset();
}

BENCHMARK(BM_BusyCheckpointFrame)->Arg(6)->Arg(12)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyCheckpointFrameWithAudio)->Arg(24)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LevelBuild)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLevelBuild)->Arg(46)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_LevelSimulation)->Arg(1)->Arg(25)->Arg(41)->Arg(70)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TornadoFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BotDecision)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeLevel)->Arg(1)->Arg(25)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--record-touches") == 0) return RecordTouches();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
