#pragma once
// Every remote setting held once, as data: its key, the type it is read as,
// how start-up handles it, the default start-up passes to the service, the
// read default of the places that use it, the list separator, the profile key
// start-up stores it under and the range of values that make sense. Start-up
// walks this table instead of naming each setting; docs/remote-config.md is
// checked against it; the readers are checked to ask for the type it gives.
//
// The validated reads below are the one way the game asks the service for a
// setting: a value of the wrong type, NaN, an infinity, a number outside the
// setting's range or an empty list keeps the caller's default, with one
// warning naming the key (once per load, however often it is read).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/RemoteSettings.h"

enum class RemoteValueType { Int, Bool, Float, Text, TextList, NumberList, Unread };

/// How start-up handles a setting.
enum class StartupWay {
    File,          ///< read with the start-up default and stored in the profile
    FileBuiltIn,   ///< the built-in value is stored; the service is not asked
    Live,          ///< not cached: each user asks the service
    StartupOnly,   ///< read at start-up and used at once or kept in memory
    NotRead,       ///< the name exists, nothing reads it
};

struct RemoteSetting {
    std::string key;                 ///< the service key
    std::optional<Remote> remote;    ///< none for the two service keys that are not remote names
    RemoteValueType type = RemoteValueType::Int;
    StartupWay way = StartupWay::File;
    /// The default start-up passes to the service, as its text ("30", "true", "1.05", a list);
    /// empty with hasStartDefault false when start-up reads nothing.
    std::string startDefault;
    bool hasStartDefault = false;
    /// The built-in constant the start default is, when it is one ("defaultChars"); else empty.
    std::string startDefaultName;
    /// The read default at use, as the reference table gives it ("-" when no place reads the file).
    std::string readDefault;
    char separator = 0;              ///< ',' or '_' for lists, else 0
    std::string profileKey;          ///< where start-up stores it; empty when it is not stored
    double min = 0, max = 0;         ///< for numbers (and each entry of a number list)

    bool IsNumber() const { return type == RemoteValueType::Int || type == RemoteValueType::Float; }
};

namespace RemoteSettings {

/// The 124 remote settings in their order (index = number), then the two service keys.
const std::vector<RemoteSetting>& All();
const RemoteSetting& Of(Remote remote);
/// By service key; null for a key the game does not know.
const RemoteSetting* Find(std::string_view key);

inline constexpr const char* MoveSensitivityKey = "moveSensitivity";
inline constexpr const char* AllWeaponsKey = "all_weapons_v218";

// --- validated reads of the service (see the header's opening) ---
int ReadInt(const RemoteSetting& setting, int defaultValue);
float ReadFloat(const RemoteSetting& setting, float defaultValue);
bool ReadBool(const RemoteSetting& setting, bool defaultValue);
std::string ReadText(const RemoteSetting& setting, const std::string& defaultValue);

/// The setting read with its start-up default (the type the table gives).
int StartInt(const RemoteSetting& setting);
float StartFloat(const RemoteSetting& setting);
bool StartBool(const RemoteSetting& setting);
std::string StartText(const RemoteSetting& setting);

/// The table as the markdown block docs/remote-config.md carries.
std::string MarkdownTable();

} // namespace RemoteSettings
