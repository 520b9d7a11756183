/*
 * Gives each content test its own temporary folder and a reset world, template cache and wake log,
 * and registers the test components under the type names used in JSON. SetUp points the engine at
 * the folder, Write fills it, and TearDown drops what the engine still holds before deleting the
 * files.
 */
#include "SceneTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/platform/FileSystem.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"

namespace SceneTest {

int Holder::alive = 0;
std::vector<std::string> Watcher::log;

void ContentTest::SetUp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-content-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real folder name afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    Engine::SetContentFolder(folder_);
    // Templates name layers as text: "Enemy" becomes layer 8 and mask bit 1 << 8, "Player" layer
    // 9.
    Engine::LayerMask::SetLayerName(8, "Enemy");
    Engine::LayerMask::SetLayerName(9, "Player");
    Engine::World::Get().Reset();
    Engine::Resources::UnloadAll();
    Watcher::log.clear();
}

void ContentTest::TearDown() {
    // A request left waiting would otherwise carry over into the next test.
    Engine::SceneManager::CancelPendingLoad();
    Engine::Resources::UnloadAll();
    Engine::World::Get().Reset();
    Engine::SetContentFolder("");
    // With an error code, a failed removal does not throw out of TearDown.
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

void ContentTest::Write(const std::string& relative, const std::string& text) {
    const std::filesystem::path file = std::filesystem::path(folder_) / relative;
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream is closed at the end of the statement, so a load right after this reads
    // the full text.
    std::ofstream(file) << text;
}

} // namespace SceneTest

using SceneTest::Holder;
using SceneTest::Mood;
using SceneTest::Watcher;

// The quoted names are the JSON keys. Fields given by layerField are plain ints in C++ but layer
// names in JSON. A member missing from this list, such as runtimeOnly, is neither loaded nor
// copied.
EVADE_REGISTER_COMPONENT(Holder, "TestHolder",
    field(&Holder::flag, "flag"),
    field(&Holder::count, "count"),
    field(&Holder::speed, "speed"),
    field(&Holder::label, "label"),
    field(&Holder::mood, "mood", {{Mood::Calm, "Calm"}, {Mood::Angry, "Angry"}, {Mood::Sleepy, "Sleepy"}}),
    field(&Holder::v2, "v2"),
    field(&Holder::v3, "v3"),
    field(&Holder::v4, "v4"),
    field(&Holder::turn, "turn"),
    field(&Holder::tint, "tint"),
    field(&Holder::mask, "mask"),
    layerField(&Holder::layer, "layer"),
    field(&Holder::numbers, "numbers"),
    field(&Holder::moods, "moods", {{Mood::Calm, "Calm"}, {Mood::Angry, "Angry"}, {Mood::Sleepy, "Sleepy"}}),
    field(&Holder::switches, "switches"),
    layerField(&Holder::layers, "layers"),
    field(&Holder::words, "words"),
    field(&Holder::target, "target"),
    field(&Holder::peer, "peer"),
    field(&Holder::point, "point"),
    field(&Holder::targets, "targets"),
    field(&Holder::peers, "peers"),
    field(&Holder::spawn, "spawn"))

EVADE_REGISTER_COMPONENT(Watcher, "TestWatcher",
    field(&Watcher::watched, "watched"),
    field(&Watcher::name, "name"))
