#pragma once
// A fresh, empty data folder per test, removed afterwards; the process-wide file
// layer and wall clock are restored when it goes.
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"

class TempDataFolder {
public:
    TempDataFolder() {
        std::random_device rd;
        path_ = (std::filesystem::temp_directory_path() /
                 ("evade-test-" + std::to_string(rd()) + "-" + std::to_string(rd())))
                    .string();
        std::filesystem::create_directories(path_);
        previous_ = Engine::DataFolder();
        Engine::SetDataFolder(path_);
    }
    ~TempDataFolder() {
        Engine::SetFiles(nullptr);
        Engine::SetWallClock(nullptr);
        Engine::SetDataFolder(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::string previous_;
};
