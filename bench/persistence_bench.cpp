// Cost of the profile's saves: one durable enciphered save of a full profile
// (about 300 entries), a burst of a hundred saves in a row (one per cached remote
// setting) as the game issues them, inside a frame, the same burst outside the
// loop (a durable write each) and held in a SaveBatch, and a load.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "core/util/Enumeration.h"
#include "engine/core/Systems.h"
#include "engine/loop/Loop.h"
#include "bench/BenchProfileFolder.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Core::EnumTable;
using Tolvar::Core::Enumeration;
using Tolvar::Utils::UserPrefs;

namespace {

/// A profile as a player has it after some weeks: every profile key, every cached remote
/// setting, store counters, inventories and lists; about 300 entries.
size_t FillProfile() {
    for (Remote r : Enumeration<Remote>::GetList()) {
        const int i = static_cast<int>(r);
        if (i % 4 == 0) UserPrefs::GetRemoteBool(r, true);
        else if (i % 4 == 1) UserPrefs::GetRemoteFloat(r, 1.05f + i * 0.001f);
        else if (i % 4 == 2) UserPrefs::GetRemoteString(r, "some,cached,text," + std::to_string(i));
        else UserPrefs::GetRemoteInt(r, i * 37);
    }
    UserPrefs::GetLevelOrder();
    UserPrefs::GetAllHats();
    UserPrefs::GetAllWeapons();
    UserPrefs::Set_Inventory_PlayerSkin("fbi_mavi,neo,joker,cruella,hitman,");
    UserPrefs::Set_Inventory_PlayerHats("PirateHat,UncleSamHat,Paperbag,");
    for (int w = 0; w < 12; ++w) UserPrefs::AddTo_Inventory_Weapon(static_cast<PlayerGunType>(w));
    UserPrefs::SetLevelNo(57, false);
    UserPrefs::IncrementMoney(184250);
    for (int i = 0; i < 4; ++i) UserPrefs::IncrementIdleAmmoLevel();
    UserPrefs::GetLastDayOfDailyRewardClaimed();
    for (int i = 0; i < 3; ++i) UserPrefs::IsQuestActivated(static_cast<QuestEventType>(i));
    for (const auto& entry : EnumTable<PlayerGunType>()) UserPrefs::GetRewardedCount(std::string(entry.name));
    for (const auto& entry : EnumTable<HatType>()) UserPrefs::GetRewardedCount(std::string(entry.name));
    for (const auto& entry : EnumTable<PlayerType>()) UserPrefs::GetRewardedCount(std::string(entry.name));
    for (const auto& entry : EnumTable<PrefType>()) LocalPrefs::GetBool(std::string(entry.name) + "_seen", false);
    for (int i = 0; i < 32; ++i) LocalPrefs::GetBool("Tutorial_step_" + std::to_string(i), false);
    UserPrefs::Save();
    const LocalPrefsData& d = LocalPrefs::Data();
    return d.bools.Count() + d.ints.Count() + d.floats.Count() + d.strings.Count();
}

void BM_SerializeAndEncipher(benchmark::State& state) {
    BenchFolder folder;
    const size_t entries = FillProfile();
    Rijndael cipher;
    const std::string key = LocalPrefs::EncryptionKey();
    size_t bytes = 0;
    for (auto _ : state) {
        auto soup = cipher.Encrypt(LocalPrefs::Serialize(), key);
        bytes = soup->size();
        benchmark::DoNotOptimize(soup);
    }
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SerializeAndEncipher)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true);

void BM_SaveFullProfile(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.Ok()) return state.SkipWithError("no temp folder");
    const size_t entries = FillProfile();
    for (auto _ : state)
        if (!UserPrefs::Save()) state.SkipWithError("save failed");
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK(BM_SaveFullProfile)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true);

/// The hundred saves made by the game's own code in one frame, and the frame around them.
void BM_HundredSavesInARow(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.Ok()) return state.SkipWithError("no temp folder");
    FillProfile();
    struct Burst : Engine::ISystem {
        const char* SystemName() const override { return "bench burst"; }
        void OnInput() override {
            for (int i = 0; i < 100; ++i) UserPrefs::SetRemote(static_cast<Remote>(i), i);
        }
    } burst;
    Engine::Systems::Register(&burst);
    Engine::Loop::Reset();
    for (auto _ : state) Engine::Loop::Tick(1.0 / 60.0);
    Engine::Systems::Unregister(&burst);
    Engine::Loop::Reset();
}
BENCHMARK(BM_HundredSavesInARow)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

/// The same burst outside the loop, where every save is its own durable write.
void BM_HundredSavesOutsideAFrame(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.Ok()) return state.SkipWithError("no temp folder");
    FillProfile();
    for (auto _ : state)
        for (int i = 0; i < 100; ++i) UserPrefs::SetRemote(static_cast<Remote>(i), i);
}
BENCHMARK(BM_HundredSavesOutsideAFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true);

void BM_HundredSavesInABatch(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.Ok()) return state.SkipWithError("no temp folder");
    FillProfile();
    for (auto _ : state) {
        LocalPrefs::SaveBatch batch;
        for (int i = 0; i < 100; ++i) UserPrefs::SetRemote(static_cast<Remote>(i), i);
    }
}
BENCHMARK(BM_HundredSavesInABatch)->Unit(benchmark::kMillisecond)->Repetitions(9)->DisplayAggregatesOnly(true);

void BM_LoadFullProfile(benchmark::State& state) {
    BenchFolder folder;
    if (!folder.Ok()) return state.SkipWithError("no temp folder");
    FillProfile();
    for (auto _ : state) {
        LocalPrefs::Unload();
        benchmark::DoNotOptimize(LocalPrefs::Data().ints.Count());
    }
}
BENCHMARK(BM_LoadFullProfile)->Unit(benchmark::kMicrosecond)->Repetitions(9)->DisplayAggregatesOnly(true);

} // namespace
