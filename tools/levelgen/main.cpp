// levelgen: writes the level templates under data/resources, or checks that the
// files there are what it would write.
//
//   levelgen DIR            write every template under DIR (data/resources)
//   levelgen --check DIR    exit 1, naming each file, when one differs or is missing
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/levelgen/LevelGen.h"

int main(int argc, char** argv) {
    const bool check = argc == 3 && std::string(argv[1]) == "--check";
    // An option it does not know (--help) is no folder to write into.
    const bool option = argc == 2 && std::string(argv[1]).rfind("-", 0) == 0;
    if (!(argc == 2 || check) || option) {
        std::cerr << "usage: levelgen [--check] DIR\n";
        return 2;
    }
    const std::filesystem::path root = argv[argc - 1];
    int differing = 0;
    for (const auto& [relative, text] : LevelGen::GenerateAll()) {
        const std::filesystem::path file = root / relative;
        if (check) {
            std::ifstream in(file, std::ios::binary);
            std::stringstream stored;
            stored << in.rdbuf();
            if (!in || stored.str() != text) {
                std::cerr << "levelgen: " << file.string() << " is not what levelgen writes\n";
                ++differing;
            }
            continue;
        }
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out) {
            std::cerr << "levelgen: cannot write " << file.string() << "\n";
            return 1;
        }
    }
    if (check && differing) {
        std::cerr << "levelgen: run `levelgen " << root.string() << "` and commit the result\n";
        return 1;
    }
    return 0;
}
