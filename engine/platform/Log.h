#pragma once
// The engine's log: one thread-safe sink that every layer writes through.
// Lines go to stderr (unless quiet) and to a file when one is set; tests
// capture them with LogCapture.
#include <cstdio>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

/// "info", "warning", "error": the tag written in front of every line.
const char* LogLevelName(LogLevel level);
std::optional<LogLevel> LogLevelFromName(std::string_view name);

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    static LogSink& Get();

    /// One line: "[level] text" on stderr and in the file; listeners get it as is.
    void Write(LogLevel level, std::string_view text);

    /// Lines below this level are not written to stderr (they still reach captures and the file).
    void SetStderrLevel(LogLevel minLevel);
    /// Quiet drops info lines from stderr; warnings and errors are always shown.
    void SetQuiet(bool quiet);
    /// Appends every line to this file too; an empty path turns the file off.
    /// Returns false (and keeps logging without a file) when it cannot be opened.
    bool SetFile(const std::string& path);

    /// Listeners run on the writing thread, under the sink's lock. A line a
    /// listener logs itself still goes to stderr and the file, not to listeners.
    using Listener = std::function<void(const LogLine&)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    LogSink() = default;
    ~LogSink();
    // Recursive so that a listener which logs does not deadlock its own thread.
    std::recursive_mutex mutex_;
    LogLevel stderrLevel_ = LogLevel::Info;
    bool quiet_ = false;
    std::FILE* file_ = nullptr;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextListener_ = 1;
};

inline void LogInfo(std::string_view text) { LogSink::Get().Write(LogLevel::Info, text); }
inline void LogWarning(std::string_view text) { LogSink::Get().Write(LogLevel::Warning, text); }
inline void LogError(std::string_view text) { LogSink::Get().Write(LogLevel::Error, text); }

/// Records every line written while it lives (for tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> Lines() const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogLevel level, std::string_view fragment) const;
    size_t Count(std::string_view fragment) const;
    void Clear();

private:
    int id_;
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

} // namespace Engine
