#pragma once
// The game's logging facade. Every line goes through here to the engine's log
// sink (engine/platform/Log.h) at the levels information, warning and error.
//
// The plain forms are prefixed with the calling class and ": ". C++ cannot see
// its caller, so the caller is passed explicitly:
//
//     Log::Info(this, "Level loaded");                  // "LevelManager: Level loaded"
//     Log::Warning(Log::Of<UserPrefs>(), "No profile"); // from a static member
//     Log::Error("Lost");                               // "Not Found: Lost"
//
// `this` names the class whose member function makes the call (its static type,
// namespaces dropped), which is the class of the calling method even when the
// method is inherited. Without a caller the prefix is "Not Found".
//
// InfoBold and InfoStated carry no prefix; they accept a caller too, so every
// call can be written the same way.
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/util/EnumNames.h"
#include "core/util/Text.h"
#include "core/util/TypeName.h"

namespace Tolvar::Core {

enum class LogType { Info = 0, Error = 1, Warning = 2 };
TOLVAR_ENUM_NAMES(LogType, Info, Error, Warning)

enum class LogColor { Black = 0, Red = 1, Yellow = 2, Green = 3, Blue = 4 };
TOLVAR_ENUM_NAMES(LogColor, Black, Red, Yellow, Green, Blue)

/// The class a log line is written for. Made from `this`, from Log::Of<T>(), or
/// from a name given outright (LogCaller("ScreenFader")).
struct LogCaller {
    explicit LogCaller(std::string_view className) : name(className) {}
    std::string_view name;
};

template <class C>
concept LogCallerObject = std::is_class_v<C>;

class Log {
public:
    static constexpr std::string_view NotFound = "Not Found";

    template <class C>
    static LogCaller Of() { return LogCaller(ShortTypeName<C>()); }
    template <LogCallerObject C>
    static LogCaller Of(const C*) { return Of<C>(); }

    static void Info(LogCaller caller, std::string_view message);
    static void Warning(LogCaller caller, std::string_view message);
    static void Error(LogCaller caller, std::string_view message);
    static void InfoBold(std::string_view message);
    static void InfoStated(std::string_view message);

    /// The template with "{0}", "{1}"... replaced by the arguments' texts (Text.h).
    template <class... Args>
    static void InfoFormat(LogCaller caller, std::string_view pattern, const Args&... args) {
        Info(caller, FormatIndexed(pattern, std::vector<std::string>{ToText(args)...}));
    }

    // The same with the caller given as `this`, or with no caller at all.
    template <LogCallerObject C>
    static void Info(const C* caller, std::string_view message) { Info(Of(caller), message); }
    template <LogCallerObject C>
    static void Warning(const C* caller, std::string_view message) { Warning(Of(caller), message); }
    template <LogCallerObject C>
    static void Error(const C* caller, std::string_view message) { Error(Of(caller), message); }
    template <LogCallerObject C, class... Args>
    static void InfoFormat(const C* caller, std::string_view pattern, const Args&... args) {
        InfoFormat(Of(caller), pattern, args...);
    }
    template <LogCallerObject C>
    static void InfoBold(const C*, std::string_view message) { InfoBold(message); }
    template <LogCallerObject C>
    static void InfoStated(const C*, std::string_view message) { InfoStated(message); }

    static void Info(std::string_view message) { Info(LogCaller(NotFound), message); }
    static void Warning(std::string_view message) { Warning(LogCaller(NotFound), message); }
    static void Error(std::string_view message) { Error(LogCaller(NotFound), message); }
    template <class... Args>
    static void InfoFormat(std::string_view pattern, const Args&... args) {
        InfoFormat(LogCaller(NotFound), pattern, args...);
    }

    /// The exact texts written (for callers that build a line without writing it).
    static std::string PrefixedText(LogCaller caller, std::string_view message);
    static std::string BoldText(std::string_view message);
    static std::string StatedText(std::string_view message);
};

/// Records how a log line should look. Build() writes nothing.
class ILogBuilder {
public:
    virtual ~ILogBuilder() = default;
    virtual ILogBuilder& Bold() = 0;
    virtual ILogBuilder& Stated() = 0;
    virtual ILogBuilder& SetMessage(std::string message) = 0;
    virtual ILogBuilder& SetLogType(LogType logType) = 0;
    virtual ILogBuilder& SetColor(LogColor color) = 0;
    virtual void Build() = 0;
};

class LogBuilder : public ILogBuilder {
public:
    LogBuilder() = default;
    LogBuilder(std::string message, LogType logType, LogColor color)
        : message_(std::move(message)), logType_(logType), logColor_(color) {}

    LogBuilder& Bold() override { isBold_ = true; return *this; }
    LogBuilder& Stated() override { isStated_ = true; return *this; }
    LogBuilder& SetMessage(std::string message) override { message_ = std::move(message); return *this; }
    LogBuilder& SetLogType(LogType logType) override { logType_ = logType; return *this; }
    LogBuilder& SetColor(LogColor color) override { logColor_ = color; return *this; }
    void Build() override {}

    const std::string& Message() const { return message_; }
    LogType GetLogType() const { return logType_; }
    LogColor GetColor() const { return logColor_; }
    bool IsBold() const { return isBold_; }
    bool IsStated() const { return isStated_; }

private:
    std::string message_;
    LogType logType_ = LogType::Info;
    LogColor logColor_ = LogColor::Black;
    bool isBold_ = false;
    bool isStated_ = false;
};

} // namespace Tolvar::Core
