#pragma once
// A fresh, empty data folder for one test: created under $TMPDIR (or /tmp),
// installed with SetDataFolder, and removed with everything in it afterwards.
// A file layer or wall clock the test swapped in (to fail writes, to pin the
// date) is put back to the real one when it goes, so no test leaks its seams.
//
//   TEST(Saves, Something) {
//       Engine::Testing::TestDataDir dir;
//       Engine::Settings::Get().Load();     // reads dir.File("settings.json")
//   }
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"

namespace Engine::Testing {

class TestDataDir {
public:
    TestDataDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-test-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!::mkdtemp(buffer.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
        path_ = buffer.data();
        Engine::SetDataFolder(path_);
    }
    ~TestDataDir() {
        Engine::SetFiles(nullptr);
        Engine::SetWallClock(nullptr);
        Engine::ResetDataFolder();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TestDataDir(const TestDataDir&) = delete;
    TestDataDir& operator=(const TestDataDir&) = delete;

    const std::string& Path() const { return path_; }
    /// Path() + "/" + name, the same as Engine::DataPath(name) while this lives.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    /// Names of everything in the folder (not recursive), sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

} // namespace Engine::Testing
