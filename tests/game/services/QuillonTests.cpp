/*
 * Checks that analytics events go to a record in memory and, once Start has been called, to a file
 * with one JSON object per line. Events sent earlier are held and written when Start runs. The
 * fixture resets the static state around each test and fixes the clock, so that timestamps can be
 * compared exactly. FileLines reads the file back and parses each line on its own, which makes a
 * torn or merged line fail the test.
 */
#include "game/services/Quillon.h"

#include <thread>

#include <gtest/gtest.h>

#include "engine/TestDataDir.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"

namespace {

class QuillonTest : public ::testing::Test {
protected:
    void SetUp() override {
        Quillon::Reset();
        // A quarter of a second is exact in binary, so the time can be compared without a
        // tolerance.
        clock_ = std::make_shared<Engine::ManualWallClock>(1714564800.25); // 2024-05-01 12:00:00.250 UTC
        Engine::SetWallClock(clock_);
    }
    void TearDown() override { Quillon::Reset(); }

    // A missing file gives no lines. A line that is not complete JSON makes parse throw, which
    // fails the calling test.
    std::vector<nlohmann::json> FileLines() {
        std::vector<nlohmann::json> lines;
        auto text = Engine::Files().Read(data_.File(Quillon::FileName));
        if (!text) return lines;
        size_t start = 0;
        while (start < text->size()) {
            size_t end = text->find('\n', start);
            EXPECT_NE(end, std::string::npos) << "every line ends with a newline";
            // The expectation above does not stop the loop. Without this break, npos + 1 would
            // wrap to zero and the file would be read from the start for ever.
            if (end == std::string::npos) break;
            lines.push_back(nlohmann::json::parse(text->substr(start, end - start)));
            start = end + 1;
        }
        return lines;
    }

    Engine::Testing::TestDataDir data_;
    std::shared_ptr<Engine::ManualWallClock> clock_;
};

TEST_F(QuillonTest, EachCallIsOneLineWithNameLevelParametersAndTime) {
    Quillon::Start();
    Quillon::Event("store_opened", 4);
    Quillon::Event("hat_rewarded", 7, Params::New().Set("count", 3).Set("item", "PirateHat"));
    Quillon::LevelStarted(8);
    Quillon::LevelFailed(8);
    // Five thousand million does not fit in 32 bits, so the amount has to stay a 64-bit number all
    // the way into the file.
    Quillon::Transaction("money", 9, 5000000000LL, 12, "upgradecost_ammo");

    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 5u);
    // Parsed objects are compared, so the order of keys within the line does not matter here.
    EXPECT_EQ(lines[0], nlohmann::json::parse(R"({"name":"store_opened","level":4,"params":{},
        "time":"2024-05-01T12:00:00.250Z","unix":1714564800.25})"));
    EXPECT_EQ(lines[1]["params"], nlohmann::json::parse(R"({"count":3,"item":"PirateHat"})"));
    EXPECT_EQ(lines[2]["name"], "LevelStarted");
    EXPECT_EQ(lines[3]["name"], "LevelFailed");
    EXPECT_EQ(lines[3]["level"], 8);
    EXPECT_EQ(lines[4]["params"], nlohmann::json::parse(R"({"type":"money","amount":5000000000,
        "finalAmount":12,"source":"upgradecost_ammo"})"));

    auto recorded = Quillon::Recorded();
    ASSERT_EQ(recorded.size(), 5u);
    EXPECT_EQ(recorded[1].name, "hat_rewarded");
    EXPECT_EQ(recorded[1].level, 7);
    EXPECT_EQ(recorded[1].params["item"], "PirateHat");
    EXPECT_DOUBLE_EQ(recorded[1].time, 1714564800.25);
}

TEST_F(QuillonTest, ParamsChainAndARepeatedKeyKeepsItsPlaceWithTheLastValue) {
    Params p = Params::New().Set("money", 10).Set("header", "Hi").Set("money", 20).Set("prize name", 3);
    // The dumped text shows order as well as values: the second Set changes money from 10 to 20 in
    // its first place and does not move it to the end.
    EXPECT_EQ(p.Values().dump(), R"({"money":20,"header":"Hi","prize name":3})");
    EXPECT_TRUE(Params::New().Empty());
}

TEST_F(QuillonTest, EventsBeforeStartAreHeldAndWrittenInOrderOnStart) {
    Quillon::Event("early_one", 1);
    Quillon::LevelStarted(1);
    // Only the file waits for Start; the record in memory has both events at once.
    EXPECT_FALSE(Engine::Files().Exists(data_.File(Quillon::FileName)));
    EXPECT_EQ(Quillon::Recorded().size(), 2u);

    Quillon::Start();
    Quillon::Event("late", 2);
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["name"], "early_one");
    EXPECT_EQ(lines[1]["name"], "LevelStarted");
    EXPECT_EQ(lines[2]["name"], "late");
}

TEST_F(QuillonTest, TextThatIsNotUtf8IsStillWritten) {
    Quillon::Start();
    // Neither 0xff nor a lone 0xc3 is valid UTF-8, and the JSON library's dump throws on such text
    // unless told otherwise. The event has to come through as one parseable line all the same.
    Quillon::Event(std::string("bad\xff\xfe", 5), 1, Params::New().Set("item", std::string("\xc3", 1)));
    auto lines = FileLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["level"], 1);
}

TEST_F(QuillonTest, ConcurrentSendersLoseNothingAndWriteWholeLines) {
    Quillon::Start();
    constexpr int threads = 8, perThread = 200;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([t] {
            // Each sender uses its index as the level and a running count as the sequence number,
            // which lets the check below sort the mixed lines out again.
            for (int i = 0; i < perThread; ++i)
                Quillon::Event("impression", t, Params::New().Set("count", i).Set("text", std::string(64, 'x')));
        });
    for (auto& th : pool) th.join();

    auto lines = FileLines();  // every line parses on its own
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
    std::vector<int> next(threads, 0);
    for (const auto& line : lines) {
        int t = line["level"];
        // Lines of different senders may interleave in any way, but for one sender the counts must
        // run 0, 1, 2 and so on. A lost, doubled or swapped event breaks the run.
        EXPECT_EQ(line["params"]["count"], next[t]) << "each sender's events stay in order";
        ++next[t];
    }
    EXPECT_EQ(Quillon::Recorded().size(), static_cast<size_t>(threads * perThread));
}

TEST_F(QuillonTest, AFailingAppendKeepsTheRecorderAndWarnsOnce) {
    // Inherits the real file system, so appending is the one operation that fails.
    struct FullDisk : Engine::RealFileSystem {
        bool Append(const std::string&, const std::string&) override { return false; }
    };
    Engine::SetFiles(std::make_shared<FullDisk>());
    Engine::LogCapture log;
    Quillon::Start();
    Quillon::Event("a", 1);
    Quillon::Event("b", 1);
    EXPECT_EQ(Quillon::Recorded().size(), 2u);
    // Two events could not be written, but the warning is not repeated for the second.
    EXPECT_EQ(log.Count("Quillon: could not append"), 1u);
}

} // namespace
