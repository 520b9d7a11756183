#pragma once
// The engine's log: one thread-safe sink that every layer writes through.
// Lines go to stderr (unless quiet) and to a file when one is set; tests
// capture them with LogCapture.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
    LogLevel level;
    std::string text;
};

class LogSink {
public:
    static LogSink& Get();

    void Write(LogLevel level, std::string_view text);

    /// Lines below this level are not written to stderr (they still reach captures and the file).
    void SetStderrLevel(LogLevel minLevel);
    void SetQuiet(bool quiet);
    /// Appends every line to this file too; an empty path turns the file off.
    bool SetFile(const std::string& path);

    using Listener = std::function<void(const LogLine&)>;
    int AddListener(Listener listener);
    void RemoveListener(int id);

private:
    LogSink() = default;
    std::mutex mutex_;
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
