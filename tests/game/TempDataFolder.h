#pragma once
// A fresh, empty data folder per test (the engine's TestDataDir); the process-wide
// file layer and wall clock that a test swapped in are restored when it goes.
#include <memory>
#include <string>

#include "engine/TestDataDir.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"

class TempDataFolder {
public:
    TempDataFolder() = default;
    ~TempDataFolder() {
        Engine::SetFiles(nullptr);
        Engine::SetWallClock(nullptr);
    }
    TempDataFolder(const TempDataFolder&) = delete;
    TempDataFolder& operator=(const TempDataFolder&) = delete;

    const std::string& Path() const { return dir_.Path(); }
    std::string File(const std::string& name) const { return dir_.File(name); }

private:
    Engine::Testing::TestDataDir dir_;
};
