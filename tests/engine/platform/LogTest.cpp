/*
 * Tests the shared LogSink: what reaches stderr, the log file and the listeners under each
 * setting, and how it behaves with nested listeners and many threads. One log call goes to all
 * three outputs, and the quiet and stderr level settings limit the terminal alone. The sink is a
 * single process-wide object, so the fixture resets it after each test, while captures and
 * listeners detach separately.
 */
#include "engine/platform/Log.h"

#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/TestDataDir.h"
#include "engine/platform/FileSystem.h"

namespace Engine {
using ::testing::HasSubstr;

namespace {

// Restores the sink's shared settings whatever a test changed.
class LogTest : public ::testing::Test {
protected:
    // googletest calls this even after a failed ASSERT, so a test may return early without leaving
    // a log file open or stderr filtered for the next one.
    void TearDown() override {
        LogSink::Get().SetQuiet(false);
        LogSink::Get().SetStderrLevel(LogLevel::Info);
        LogSink::Get().SetFile("");
    }
};

// Returns what one line at each level puts on stderr. googletest allows one stderr capture at a
// time, so callers must not have another open.
std::string WriteThreeAndCaptureStderr() {
    ::testing::internal::CaptureStderr();
    LogInfo("hello");
    LogWarning("careful");
    LogError("broken");
    return ::testing::internal::GetCapturedStderr();
}

TEST_F(LogTest, StderrFormatAndQuietKeepsWarningsAndErrors) {
    EXPECT_EQ(WriteThreeAndCaptureStderr(), "[info] hello\n[warning] careful\n[error] broken\n");
    LogSink::Get().SetQuiet(true);
    LogCapture capture;
    EXPECT_EQ(WriteThreeAndCaptureStderr(), "[warning] careful\n[error] broken\n");
    // Quiet is about the terminal only: captures still get every line.
    EXPECT_TRUE(capture.Contains(LogLevel::Info, "hello"));
    LogSink::Get().SetQuiet(false);
    // Quiet is switched off first, so the missing warning below is due to the level alone.
    LogSink::Get().SetStderrLevel(LogLevel::Error);
    EXPECT_EQ(WriteThreeAndCaptureStderr(), "[error] broken\n");
}

TEST_F(LogTest, FileGetsEveryLineEvenWhenQuiet) {
    Testing::TestDataDir dir;
    const std::string path = dir.File("run.log");
    ASSERT_TRUE(LogSink::Get().SetFile(path));
    LogSink::Get().SetQuiet(true);
    ::testing::internal::CaptureStderr();
    LogInfo("one");
    LogWarning("two");
    ::testing::internal::GetCapturedStderr();
    // Closes the file before it is read; the line logged next must not appear in it.
    LogSink::Get().SetFile("");
    LogInfo("after the file was closed");
    EXPECT_EQ(RealFileSystem().Read(path).value_or(""), "[info] one\n[warning] two\n");

    ::testing::internal::CaptureStderr();
    // The parent folder does not exist, so opening fails, and the path is reported on stderr as
    // well as through the return value.
    EXPECT_FALSE(LogSink::Get().SetFile(dir.File("missing/folder/run.log")));
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), HasSubstr("missing/folder/run.log"));
}

TEST_F(LogTest, CaptureSeesLevelsCountsAndStopsWhenGone) {
    LogSink::Get().SetStderrLevel(LogLevel::Error);  // keep the test output clean
    auto outer = std::make_unique<LogCapture>();
    {
        LogCapture inner;
        LogWarning("disk is full");
        LogInfo("disk check");
        EXPECT_TRUE(inner.Contains("disk is full"));
        EXPECT_TRUE(inner.Contains(LogLevel::Warning, "disk"));
        EXPECT_FALSE(inner.Contains(LogLevel::Error, "disk"));
        // Counts lines containing the text at any level: one warning and one info.
        EXPECT_EQ(inner.Count("disk"), 2u);
        inner.Clear();
        EXPECT_TRUE(inner.Lines().empty());
    }
    LogInfo("only the outer one is left");
    // Two lines from the inner scope plus the last one. Clearing the inner capture must leave the
    // outer one's lines alone.
    ASSERT_EQ(outer->Lines().size(), 3u);
    EXPECT_EQ(outer->Lines()[2].text, "only the outer one is left");
}

TEST_F(LogTest, ListenerThatLogsDoesNotDeadlockOrRecurse) {
    LogCapture capture;
    const int id = LogSink::Get().AddListener([](const LogLine& line) {
        // The echo's text differs from "trigger", so the listener does not answer its own line.
        // Logging from inside a listener would hang if the sink held a non-recursive lock while
        // calling it.
        if (line.text == "trigger") LogWarning("echo from listener");
    });
    ::testing::internal::CaptureStderr();
    LogInfo("trigger");
    const std::string err = ::testing::internal::GetCapturedStderr();
    LogSink::Get().RemoveListener(id);
    EXPECT_THAT(err, HasSubstr("[warning] echo from listener\n"));
    EXPECT_EQ(capture.Count("trigger"), 1u);
}

TEST_F(LogTest, ConcurrentWritersKeepLinesWhole) {
    Testing::TestDataDir dir;
    const std::string path = dir.File("threads.log");
    ASSERT_TRUE(LogSink::Get().SetFile(path));
    LogSink::Get().SetStderrLevel(LogLevel::Error);
    LogCapture capture;
    constexpr int kThreads = 8, kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                LogInfo("thread " + std::to_string(t) + " line " + std::to_string(i) + " xxxxxxxxxxxxxxxx");
        });
    // Every writer must finish before the file is closed, or late lines would be missing from the
    // count of 8 * 300 = 2400.
    for (auto& th : threads) th.join();
    LogSink::Get().SetFile("");

    EXPECT_EQ(capture.Count("thread "), static_cast<size_t>(kThreads * kLines));
    std::istringstream in(RealFileSystem().Read(path).value_or(""));
    int count = 0;
    for (std::string line; std::getline(in, line); ++count) {
        // rfind from position 0 is a starts-with test. With the check of the final 16 characters,
        // it catches lines that were cut or mixed with another thread's text.
        ASSERT_EQ(line.rfind("[info] thread ", 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - 16), "xxxxxxxxxxxxxxxx") << line;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(LogLevelTest, NameTableRoundTrips) {
    for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error})
        EXPECT_EQ(LogLevelFromName(LogLevelName(level)), level);
    EXPECT_STREQ(LogLevelName(LogLevel::Warning), "warning");
    // Lookup is case-sensitive.
    EXPECT_FALSE(LogLevelFromName("Warning").has_value());
}

} // namespace
} // namespace Engine
