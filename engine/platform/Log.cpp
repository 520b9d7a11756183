/*
 * Sends log lines through one process-wide sink: to stderr from a threshold up, to an optional
 * file at any level, and then to the registered listeners. LogCapture is such a listener; from
 * construction to destruction it collects lines in a list under its own mutex, where they can be
 * searched.
 */
#include "engine/platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/platform/NameTables.h"

namespace Engine {

namespace {

// Used in both directions, so a name that is printed can also be parsed back.
constexpr const char* kLevelNames[] = {"info", "warning", "error"};

// Set while listeners run, so a listener that logs cannot recurse into itself.
thread_local bool tInListeners = false;

// The text need not end in a null character, so its length is passed along.
void WriteLine(std::FILE* out, LogLevel level, std::string_view text) {
    // One fprintf per line keeps lines from different processes sharing stderr whole.
    std::fprintf(out, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()), text.data());
}

} // namespace

const char* LogLevelName(LogLevel level) { return NameIn(kLevelNames, level, "unknown"); }

std::optional<LogLevel> LogLevelFromName(std::string_view name) {
    return ValueIn<LogLevel>(kLevelNames, name);
}

LogSink& LogSink::Get() {
    // Never destroyed: objects torn down at exit may still log.
    static LogSink* sink = new LogSink();
    return *sink;
}

LogSink::~LogSink() {
    if (file_) std::fclose(file_);
}

void LogSink::Write(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    LogLevel threshold = stderrLevel_;
    // Quiet only raises the threshold: Info becomes Warning, but Error stays Error.
    if (quiet_ && threshold < LogLevel::Warning) threshold = LogLevel::Warning;
    if (level >= threshold) WriteLine(stderr, level, text);
    if (file_) {
        WriteLine(file_, level, text);
        // Flushed line by line, so the last lines before a crash are in the file.
        std::fflush(file_);
    }
    // A line logged by a listener has still reached stderr and the file by now; it just goes to no
    // listener.
    if (tInListeners || listeners_.empty()) return;
    struct ListenerScope {
        ListenerScope() { tInListeners = true; }
        // Reset in a destructor, so a listener that throws does not silence this thread's later
        // lines.
        ~ListenerScope() { tInListeners = false; }
    } scope;
    const LogLine line{level, std::string(text)};
    // Index loop: a listener may add or remove listeners while it runs.
    for (size_t i = 0; i < listeners_.size(); ++i) {
        // Called through a copy: a change to the list may move or destroy the stored function
        // while it is running.
        Listener listener = listeners_[i].second;
        listener(line);
    }
}

void LogSink::SetStderrLevel(LogLevel minLevel) {
    std::lock_guard lock(mutex_);
    stderrLevel_ = minLevel;
}

void LogSink::SetQuiet(bool quiet) {
    std::lock_guard lock(mutex_);
    quiet_ = quiet;
}

bool LogSink::SetFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    // The old file is closed first, so a failed open leaves no log file at all. An empty path just
    // stops file logging.
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (path.empty()) return true;
    file_ = std::fopen(path.c_str(), "a");
    if (!file_) {
        const int err = errno;
        // Written directly, past the threshold and the listeners, so it shows even in quiet mode.
        WriteLine(stderr, LogLevel::Warning,
                  "Cannot open log file " + path + ": " + std::strerror(err));
        return false;
    }
    return true;
}

int LogSink::AddListener(Listener listener) {
    std::lock_guard lock(mutex_);
    const int id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void LogSink::RemoveListener(int id) {
    std::lock_guard lock(mutex_);
    // An id that is unknown or already removed changes nothing.
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [id](const auto& entry) { return entry.first == id; }),
                     listeners_.end());
}

LogCapture::LogCapture() {
    // The callback holds this object's address, so the destructor must unregister it.
    id_ = LogSink::Get().AddListener([this](const LogLine& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() { LogSink::Get().RemoveListener(id_); }

std::vector<LogLine> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, which stays valid while further lines arrive.
    return lines_;
}

// Takes no lock itself, as Count does.
bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    });
}

// Counts matching lines, not occurrences; an empty fragment matches each line.
size_t LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& line) {
        return line.text.find(fragment) != std::string::npos;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

} // namespace Engine
