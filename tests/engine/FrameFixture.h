#pragma once
// A clean frame loop for one test: an empty world, start-of-run time, no pending
// calls or routines, and a manual real clock, so every frame is exactly what the
// test says it is.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/World.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Clock.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"

namespace Engine::Testing {

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override {
        clock_ = std::make_shared<ManualRealClock>();
        SetRealClock(clock_);
        SceneManager::CancelPendingLoad();
        World::Get().Reset();
        Application::ResetForTests();
        Loop::Reset();
    }
    void TearDown() override {
        SceneManager::CancelPendingLoad();
        World::Get().Reset();
        Loop::Reset();
        Application::ResetForTests();
        SetRealClock(nullptr);
    }
    /// `n` frames of `realSeconds` each, the clock advanced to match.
    void Frames(int n, double realSeconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            clock_->Advance(realSeconds);
            Loop::Tick(realSeconds);
        }
    }

    std::shared_ptr<ManualRealClock> clock_;
};

} // namespace Engine::Testing
