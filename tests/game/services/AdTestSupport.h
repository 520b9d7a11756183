#pragma once
// A fresh launch for the ad tests: an empty world and data folder, a manual real
// clock, no analytics yet, no ad manager, and (once StartAds is called) the local
// ad network installed and driven by the frame loop.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/FrameFixture.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Random.h"
#include "engine/platform/Settings.h"
#include "engine/TestDataDir.h"
#include "game/persistence/LocalPrefs.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/ADManager.h"
#include "game/services/AdServices.h"
#include "game/services/AdSettings.h"
#include "game/services/ControllerFirebase.h"
#include "game/services/Quillon.h"
#include "game/services/RevenueAnalytics.h"

class AdTest : public Engine::Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        data_ = std::make_unique<Engine::Testing::TestDataDir>();
        Fresh();
    }
    void TearDown() override {
        FrameFixture::TearDown();   // frees the manager while the network still lives
        ads_.reset();
        Fresh();
        data_.reset();
    }

    /// The end of this launch and the start of a fresh one (for a table of cases).
    void Relaunch() {
        TearDown();
        SetUp();
    }

    static void Fresh() {
        Engine::Settings::Get().Load();
        LocalPrefs::Unload();
        Quillon::Reset();
        ADManager::ResetForTests();
        ControllerFirebase::ResetForTests();
        RevenueAnalytics::Reset();
        AdSettings::ResetWarnings();
        Tolvar::Utils::UserPrefs::SetCurrentLevelSource(nullptr);
        Tolvar::Utils::UserPrefs::SetNewStoreSource(nullptr);
        Engine::EngineRandom().Seed(0);
        SetAdService(nullptr);
    }

    LocalAdNetwork& StartAds(LocalAdNetworkOptions options = {}) {
        ads_ = std::make_unique<AdServicesScope>(std::move(options));
        return ads_->Network();
    }
    LocalAdNetwork& Network() { return ads_->Network(); }

    /// Lets `seconds` of real time pass in one step, then runs one frame of no time.
    void Wait(double seconds) {
        clock_->Advance(seconds);
        Engine::Loop::Tick(0);
    }

    /// Names of the analytics events recorded so far (all services), in order.
    static std::vector<std::string> EventNames(const std::string& service = "") {
        std::vector<std::string> names;
        for (const AnalyticsEvent& e : Quillon::Recorded())
            if (e.service == service) names.push_back(e.name);
        return names;
    }

    std::unique_ptr<Engine::Testing::TestDataDir> data_;
    std::unique_ptr<AdServicesScope> ads_;
};
