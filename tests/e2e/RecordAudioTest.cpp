// evade --headless --record-audio FILE.wav: what the player would have heard,
// mixed at game time. Level 1 played by the bot: each shot is heard when it is
// fired; with sound switched off in the profile the same run is silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "EvadeRunner.h"

using namespace EvadeRunner;

namespace {

constexpr int kRate = 44100;

/// The left channel of a 16-bit stereo WAV as written by the recorder.
std::vector<int16_t> LeftChannel(const std::string& bytes) {
    std::vector<int16_t> left;
    if (bytes.size() < 44) return left;
    for (size_t i = 44; i + 3 < bytes.size(); i += 4) {
        int16_t s;
        std::memcpy(&s, bytes.data() + i, 2);
        left.push_back(s);
    }
    return left;
}

double Rms(const std::vector<int16_t>& s, double from, double seconds) {
    const size_t a = std::min(s.size(), static_cast<size_t>(from * kRate));
    const size_t b = std::min(s.size(), a + static_cast<size_t>(seconds * kRate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

/// The shots' moments from the log file's "shot of ... at T s" lines.
std::vector<double> ShotTimes(const std::string& log) {
    std::vector<double> times;
    static const std::regex shot(R"(shot of \S+ at ([0-9.]+) s)");
    for (const std::string& line : SplitLines(log)) {
        std::smatch m;
        if (std::regex_search(line, m, shot)) times.push_back(std::stod(m[1]));
    }
    return times;
}

const char* kRun = "--headless --autoplay --levels 1 --level 1 --seed 11 ";

} // namespace

TEST(RecordAudio, EachShotOfALevelIsHeardWhenItIsFiredAndSoundOffIsSilent) {
    const std::string dir = TempDir();
    const std::string on = dir + "/on.wav";
    Result r = RunEvade(std::string(kRun) + "--data-dir '" + dir + "/on' --record-audio '" + on + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int16_t> heard = LeftChannel(Slurp(on));
    const std::vector<double> shots = ShotTimes(Slurp(dir + "/on/evade.log"));
    ASSERT_FALSE(shots.empty()) << "the bot fired no shot";
    const double seconds = double(heard.size()) / kRate;
    ASSERT_GT(seconds, shots.back());

    // The music is the floor; every shot lifts the sound well above it.
    std::vector<double> windows;
    for (double t = 0; t + 0.1 < seconds; t += 0.1) windows.push_back(Rms(heard, t, 0.1));
    std::nth_element(windows.begin(), windows.begin() + windows.size() / 2, windows.end());
    const double floor = windows[windows.size() / 2];
    EXPECT_GT(floor, 0.0) << "the music plays";
    for (double t : shots) EXPECT_GT(Rms(heard, t, 0.08), 2.0 * floor) << "the shot at " << t << " s";

    // The same run with sound off in the profile: as long, and silent.
    const std::string profile = dir + "/profile.json";
    ASSERT_EQ(RunEvade("profile export '" + profile + "' --data-dir '" + dir + "/on'").status, 0);
    nlohmann::json p = nlohmann::json::parse(Slurp(profile));
    auto& keys = p["bools"]["keys"];
    const auto at = std::find(keys.begin(), keys.end(), "Sound");
    ASSERT_NE(at, keys.end());
    p["bools"]["values"][at - keys.begin()] = false;
    WriteFile(profile, p.dump());
    ASSERT_EQ(RunEvade("profile import '" + profile + "' --data-dir '" + dir + "/off'").status, 0);
    const std::string off = dir + "/off.wav";
    r = RunEvade(std::string(kRun) + "--data-dir '" + dir + "/off' --record-audio '" + off + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<int16_t> silent = LeftChannel(Slurp(off));
    EXPECT_GT(silent.size(), static_cast<size_t>(kRate));
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](int16_t s) { return s == 0; }));
    std::filesystem::remove_all(dir);
}

TEST(RecordAudio, TheFileIsForAHeadlessRunAndMustBeNamed) {
    EXPECT_EQ(RunEvade("--frames 1 --record-audio x.wav").status, 2);
    Result empty = RunEvade("--headless --frames 1 --record-audio ''");
    EXPECT_EQ(empty.status, 2);
    EXPECT_NE(empty.err.find("--record-audio: the file name is empty"), std::string::npos) << empty.err;
    Result unwritable = RunEvade("--headless --frames 2 --record-audio /nonexistent-folder/a.wav");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos) << unwritable.err;
}
