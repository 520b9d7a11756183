#pragma once
// A data folder of one benchmark's own, made when it starts and removed when it
// ends, with the profile unloaded on both sides: a benchmark that writes the
// profile starts from no profile at all and leaves none for the next one.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "game/persistence/LocalPrefs.h"

class BenchFolder {
public:
    BenchFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-bench-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
        if (!path_.empty()) Engine::SetDataFolder(path_);
        Engine::LogSink::Get().SetQuiet(true);
        LocalPrefs::Unload();
    }
    ~BenchFolder() {
        LocalPrefs::Unload();
        Engine::ResetDataFolder();
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    bool Ok() const { return !path_.empty(); }

private:
    std::string path_;
};
