#pragma once
// A fresh data folder and a fresh preference file state per test, as a new launch sees them.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TestDataDir.h"
#include "engine/core/World.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Settings.h"
#include "game/persistence/LocalPrefs.h"

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override { Fresh(); }
    void TearDown() override { Fresh(); }

    static void Fresh() {
        LocalPrefs::Unload();
        Engine::Application::ResetForTests();
        LocalPrefs::onLoadError.Clear();
        LocalPrefs::onLoadFinish.Clear();
        LocalPrefs::onSaveFinish.Clear();
        Engine::Settings::Get().DeleteKey(LocalPrefs::EncryptionKeySetting);
        Engine::Settings::Get().DeleteKey(LocalPrefs::EncryptionIVSetting);
    }
    /// A new launch: the data object is dropped and read again from the files.
    static void Relaunch() {
        LocalPrefs::Unload();
        LocalPrefs::Data();
    }

    std::string PlainPath() const { return data_.File("PlayerData.xg"); }
    std::string EncPath() const { return data_.File("PlayerData\xE4\x95\xA1.xg"); }

    void WriteRaw(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string ReadRaw(const std::string& path) const {
        std::ifstream f(path, std::ios::binary);
        std::ostringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool Exists(const std::string& path) const { return std::filesystem::exists(path); }

    /// Files of the data folder whose names contain `fragment`.
    std::vector<std::string> FilesWith(const std::string& fragment) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(data_.Path())) {
            const std::string name = e.path().filename().string();
            if (name.find(fragment) != std::string::npos) out.push_back(e.path().string());
        }
        return out;
    }

    Engine::Testing::TestDataDir data_;
};
