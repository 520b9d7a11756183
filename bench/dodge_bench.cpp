// One headless frame of the game scene in dodge mode: the time scale of a 30 s
// dodge, the full-body IK solving at full weight on the dragged points, the
// ragdoll following the bent pose, the bullets' path tests, the six screen
// markers following their points, and a finger dragging the head to and fro.
// Its budget is the busy frame's (scripts/bench, docs/performance.md).
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <glm/glm.hpp>

#include "engine/camera/Camera.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/SceneManager.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/BodyController.h"
#include "game/gameplay/player/ControlPoint.h"
#include "game/gameplay/player/PlayerController.h"
#include "game/persistence/UserPrefs.h"

namespace {

glm::vec2 ScreenOf(const glm::vec3& world) {
    const glm::vec3 s = Engine::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool Dodging() {
    const PlayerController* p = PlayerController::Instance();
    return p && p->CurrPlayerState.Value() == PlayerState::Dodging;
}

/// The first checkpoint of level 2 in dodge mode, a finger on the head point; its start position.
bool StartDodge(glm::vec3& headStart) {
    Engine::Touch::Get().Reset();
    Engine::SceneManager::LoadSceneNow("Game");
    for (int i = 0; i < 3; ++i) Engine::Loop::Tick(1.0 / 60.0);
    GameManager* gm = GameManager::Instance();
    if (!gm) return false;
    gm->TappedToStart();
    for (int i = 0; i < 900 && !Dodging(); ++i) Engine::Loop::Tick(1.0 / 60.0);
    const BodyController* body = BodyController::Instance();
    if (!Dodging() || !body) return false;
    for (int i = 0; i < 30; ++i) Engine::Loop::Tick(1.0 / 60.0);   // the dodge camera settles
    for (const auto& ref : body->_controlPoints)
        if (ref && ref->GetBodyEffector() == BodyEffectors::Head) headStart = ref->transform()->position();
    Engine::Touch::Get().InjectDown(0, ScreenOf(headStart));
    Engine::Loop::Tick(1.0 / 60.0);
    return true;
}

void BM_DodgingFrame(benchmark::State& state) {
    Engine::PhysicsSettings::LoadProjectTable();
    Tolvar::Utils::UserPrefs::SetLevelNo(2, false);
    Tolvar::Utils::UserPrefs::SetRemote(Remote::dodge_initial, 3600);   // the timer never ends the run
    glm::vec3 head(0.0f);
    if (!StartDodge(head)) {
        state.SkipWithError("the player never dodged");
        return;
    }
    int frame = 0, restarts = 0;
    for (auto _ : state) {
        // To and fro by up to 0.08 units across the screen: the head stays in the bullet's path.
        const float along = 0.08f * static_cast<float>(frame % 16) / 15.0f;
        const glm::vec3 side = Engine::Camera::main()->transform()->right();
        Engine::Touch::Get().InjectMove(0, ScreenOf(head + side * along));
        Engine::Loop::Tick(1.0 / 60.0);
        ++frame;
        if (!Dodging()) {
            state.PauseTiming();
            ++restarts;
            if (!StartDodge(head)) {
                state.SkipWithError("the player never dodged again");
                break;
            }
            state.ResumeTiming();
        }
    }
    state.counters["restarts"] = restarts;
    Engine::World::Get().Reset();
}

} // namespace

BENCHMARK(BM_DodgingFrame)->Unit(benchmark::kMicrosecond);
