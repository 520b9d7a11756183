#pragma once
// A fresh launch for the game's scene tests: an empty profile and data folder, an
// empty world and frame loop at the start of time on a manual real clock, normal
// time scale, no touches, no analytics, no remote values, the project's physics
// layers, and no stand-in in any collaborator's place. The level, player and enemy fixtures
// build on it with their own doubles and builders.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/Clock.h"
#include "engine/pool/ObjectPools.h"
#include "engine/scene/Resources.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "game/Globals.h"
#include "game/persistence/PrefsTestSupport.h"
#include "game/services/Quillon.h"
#include "game/services/RemoteConfig.h"

class GameRunTest : public PrefsTest {
protected:
    void SetUp() override {
        PrefsTest::SetUp();
        clock_ = std::make_shared<Engine::ManualRealClock>();
        Engine::SetRealClock(clock_);
        ResetRun();
        RemoteConfig::GetInstance().Reset();
        Quillon::Reset();
        Globals::Reset();
        std::string error;
        ASSERT_TRUE(Engine::PhysicsSettings::LoadProjectTable(&error)) << error;
    }
    void TearDown() override {
        ResetRun();
        Engine::Resources::UnloadAll();
        Quillon::Reset();
        Globals::Reset();
        Engine::SetRealClock(nullptr);
        PrefsTest::TearDown();
    }
    /// The world, the loop and everything that outlives a scene back to a launch's state;
    /// the analytics record is kept, so a test can count across several runs.
    static void ResetRun() {
        Engine::SceneManager::CancelPendingLoad();
        Engine::World::Get().Reset();
        Engine::Loop::Reset();
        Engine::Touch::Get().Reset();
        Engine::Time::SetTimeScale(1.0);
        Engine::ObjectPools::Get().Forget();
    }

    /// `n` frames of 1/60 s, the real clock moving with them.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock_->Advance(1.0 / 60.0);
            Engine::Loop::Tick(1.0 / 60.0);
        }
    }
    /// Frames until `seconds` of real time have passed.
    void Seconds(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }
    /// Frames until `done` holds or `limit` frames have passed; whether it held.
    template <class F>
    bool FramesUntil(F done, int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }
    /// A finger down and up in the middle of the screen, one frame each, as a player's tap.
    void Tap() {
        Engine::Touch::Get().InjectDown(0, {540, 960});
        Frames(1);
        Engine::Touch::Get().InjectUp(0);
        Frames(1);
    }
    static std::vector<AnalyticsEvent> EventsNamed(const std::string& name) {
        std::vector<AnalyticsEvent> out;
        for (const AnalyticsEvent& e : Quillon::Recorded())
            if (e.name == name) out.push_back(e);
        return out;
    }

    std::shared_ptr<Engine::ManualRealClock> clock_;
};
