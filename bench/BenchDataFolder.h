#pragma once
// Every benchmark program saves into a folder of its own, made fresh when the
// program starts and removed when it ends: a profile left by one program (its
// time scale, its level, its settings) must never change what another measures,
// and a player's own profile is never touched. Include it once per program.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace BenchData {

inline std::string& Folder() {
    static std::string folder;
    return folder;
}

inline const bool kFreshFolder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "evade-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("bench: cannot make a data folder");
        std::exit(1);
    }
    Folder() = pattern;
    ::setenv("EVADE_DATA_DIR", pattern.c_str(), 1);
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(Folder(), ec);
    });
    return true;
}();

} // namespace BenchData
