/*
 * Builds the full text of a log line first, then hands it to the engine's sink at the level the
 * method stands for, so the public text functions return exactly what the writers log.
 */
#include "core/util/Log.h"

#include "engine/platform/Log.h"

namespace Tolvar::Core {

namespace {
// 28 asterisks, set off by single blanks inside the bold markup.
constexpr std::string_view Stars = "****************************";
} // namespace

std::string Log::PrefixedText(LogCaller caller, std::string_view message) {
    // Copies the name, since the caller holds only a view; an empty name falls back to NotFound,
    // so the colon never stands alone.
    std::string text(caller.name.empty() ? NotFound : caller.name);
    text += ": ";
    text += message;
    return text;
}

std::string Log::BoldText(std::string_view message) {
    std::string text = "<b>";
    text += message;
    text += "</b>";
    return text;
}

// An empty message still gives both star runs, with two blanks between them.
std::string Log::StatedText(std::string_view message) {
    std::string text = "<b> ";
    text += Stars;
    text += ' ';
    text += message;
    text += ' ';
    text += Stars;
    text += " </b>";
    return text;
}

void Log::Info(LogCaller caller, std::string_view message) { Engine::LogInfo(PrefixedText(caller, message)); }
void Log::Warning(LogCaller caller, std::string_view message) { Engine::LogWarning(PrefixedText(caller, message)); }
void Log::Error(LogCaller caller, std::string_view message) { Engine::LogError(PrefixedText(caller, message)); }
void Log::InfoBold(std::string_view message) { Engine::LogInfo(BoldText(message)); }
void Log::InfoStated(std::string_view message) { Engine::LogInfo(StatedText(message)); }

} // namespace Tolvar::Core
