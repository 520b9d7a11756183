#pragma once
// Running the built evade binary from a test: its exit status and what it
// printed, and a few file helpers. Every run gets a data folder of its own
// unless the arguments or the environment name one, so runs of parallel tests
// never share a save file.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace EvadeRunner {

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

/// A new empty folder under $TMPDIR (or /tmp); "" when it cannot be made.
inline std::string TempDir() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/evade-e2e-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) return {};
    return buf.data();
}

/// Runs the binary with these arguments (and environment prefix) through the shell.
inline Result RunEvade(const std::string& args, const std::string& env = "") {
    const std::string dir = TempDir();
    EXPECT_FALSE(dir.empty());
    const std::string out = dir + "/out", err = dir + "/err";
    // A later assignment in `env` wins over this default.
    const std::string cmd = "EVADE_DATA_DIR='" + dir + "/data' " + env + " '" EVADE_BINARY "' " + args + " >'" + out +
                            "' 2>'" + err + "' </dev/null";
    Result r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return r;
}

inline int Lines(const std::string& text) {
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

/// The lines of a text, without their line ends.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

} // namespace EvadeRunner
