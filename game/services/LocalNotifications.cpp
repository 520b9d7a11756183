/*
 * Keeps the pending notifications, the permission answer and the push user id in memory and
 * mirrors them to one JSON file. The constructor loads that file once through Parse; from then on
 * memory is the source, and Write puts all three parts out together, so changing one part keeps
 * the others. A change edits the members first and then calls Write. The run's options are
 * consulted ahead of the kept state and are not stored. ReadFile and List need no instance: one
 * goes back to the file, the other prints what it is given.
 */
#include "game/services/LocalNotifications.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>

#include <nlohmann/json.hpp>

#include "core/util/Log.h"
#include "engine/platform/FileSystem.h"

using Tolvar::Core::Log;
using Json = nlohmann::ordered_json;

namespace {

std::string Path() { return Engine::DataPath(LocalNotificationCenter::FileName); }

std::string UtcText(double unix) {
    const Engine::DateTime t = Engine::ToDateTime(unix, 0);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

// In the zone of the game's wall clock, so a listing reads as the player's calendar.
std::string LocalText(double unix) {
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const Engine::DateTime t = Engine::ToDateTime(unix, Engine::WallClock().LocalOffsetSeconds());
    char buf[40];
    // The table starts at Sunday as day 0; the remainder keeps the index inside its seven names.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d %s", t.year, t.month, t.day, t.hour, t.minute,
                  t.second, kDays[t.weekday % 7]);
    return buf;
}

// Newlines and tabs shown as escapes, so one notification stays one line.
std::string OneLine(const std::string& text) {
    // A newline becomes a visible escape, while a tab or carriage return becomes a plain space, so
    // a Windows line end is listed as a space followed by the escape.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\t' || c == '\r') out += ' ';
        else out += c;
    }
    return out;
}

void SortByFire(std::vector<ScheduledNotification>& list) {
    // Equal fire times fall back to the id, which gives file and listing one fixed order: ids 5
    // and 2 due at the same second come out as 2, 5.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.fireUnix != b.fireUnix ? a.fireUnix < b.fireUnix : a.id < b.id;
    });
}

std::optional<ScheduledNotification> FromJson(const Json& j) {
    // An entry without an integer id and a numeric fireUnix is skipped, since replacing, dropping
    // and sorting all depend on those two. The readable "fire" text is not read back, so editing
    // it by hand changes nothing.
    if (!j.is_object() || !j.contains("id") || !j["id"].is_number_integer() || !j.contains("fireUnix") ||
        !j["fireUnix"].is_number())
        return std::nullopt;
    ScheduledNotification n;
    n.id = j["id"].get<int>();
    n.fireUnix = j["fireUnix"].get<double>();
    n.title = j.value("title", "");
    n.body = j.value("body", "");
    n.repeat = j.value("repeat", "none");
    return n;
}

struct FileContent {
    std::vector<ScheduledNotification> pending;
    std::optional<bool> permission;
    std::string userId;
};

// On failure `error` gets a phrase that the callers put after the file's path. An unknown
// permission word leaves the permission unset, so the next request treats the player as not yet
// asked.
std::optional<FileContent> Parse(const std::string& text, std::string& error) {
    Json j;
    try {
        j = Json::parse(text);
    } catch (const std::exception& e) {
        error = std::string("is not valid JSON: ") + e.what();
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = "does not hold a JSON object";
        return std::nullopt;
    }
    FileContent c;
    if (j.contains("permission") && j["permission"].is_string()) {
        const std::string p = j["permission"].get<std::string>();
        if (p == "granted") c.permission = true;
        if (p == "denied") c.permission = false;
    }
    if (j.contains("pushUserId") && j["pushUserId"].is_string()) c.userId = j["pushUserId"].get<std::string>();
    if (j.contains("notifications") && j["notifications"].is_array())
        for (const Json& n : j["notifications"])
            if (auto parsed = FromJson(n)) c.pending.push_back(*parsed);
    SortByFire(c.pending);
    return c;
}

} // namespace

LocalNotificationCenter::LocalNotificationCenter(LocalNotificationOptions options) : options_(options) { Load(); }

void LocalNotificationCenter::Load() {
    const std::string path = Path();
    if (!Engine::Files().Exists(path)) return;
    // This text survives only if Read returns nothing; when there is text to parse, Parse replaces
    // it with its own reason.
    std::string error = "cannot be read";
    std::optional<FileContent> c;
    if (std::optional<std::string> text = Engine::Files().Read(path)) c = Parse(*text, error);
    if (!c) {
        Log::Warning(this, path + " " + error + "; it is replaced at the next notification");
        return;
    }
    // Entries whose time has passed are loaded too: LastOpened needs them to find the notification
    // that was just tapped.
    pending_ = std::move(c->pending);
    kept_ = c->permission;
    userId_ = c->userId;
}

// A notification due exactly now counts as delivered. The caller has to write the file afterwards.
void LocalNotificationCenter::DropDelivered() {
    const double now = Engine::WallClock().UnixSeconds();
    std::erase_if(pending_, [now](const ScheduledNotification& n) { return n.fireUnix <= now; });
}

bool LocalNotificationCenter::Write() {
    // Fire times are stored in whole seconds, so 100.6 is written as 101 and comes back as 101 in
    // the next run.
    Json list = Json::array();
    for (const ScheduledNotification& n : pending_)
        list.push_back({{"id", n.id}, {"title", n.title}, {"body", n.body}, {"fire", UtcText(n.fireUnix)},
                        {"fireUnix", static_cast<int64_t>(std::llround(n.fireUnix))}, {"repeat", n.repeat}});
    Json j = Json::object();
    // The key is left out while there is no answer; its absence is what marks the player as not
    // yet asked.
    if (kept_) j["permission"] = *kept_ ? "granted" : "denied";
    if (!userId_.empty()) j["pushUserId"] = userId_;
    j["notifications"] = std::move(list);
    if (Engine::Files().WriteAtomic(Path(), j.dump(2) + "\n")) return true;
    Log::Error(this, "cannot write " + Path());
    return false;
}

INotificationPlatform::Answer LocalNotificationCenter::RequestAuthorization() {
    if (options_.permission) {
        if (*options_.permission) return {true, ""};
        return {false, "notifications are refused for this run (--notifications deny)"};
    }
    if (!kept_) {
        // The desktop has nobody to ask: the first request is granted, and kept.
        kept_ = true;
        Write();
    }
    if (*kept_) return {true, ""};
    return {false, "the player refused notifications"};
}

INotificationPlatform::Answer LocalNotificationCenter::RequestPushPermission(bool& changed) {
    // Read before the request, because RequestAuthorization may fill kept_ and a first answer
    // would then look like an old one.
    changed = !kept_.has_value();
    return RequestAuthorization();
}

std::string LocalNotificationCenter::Schedule(const ScheduledNotification& notification, std::string& result) {
    // Passed entries are dropped before the new one is added, so a new notification that is
    // already due still stays until the next call. If the write fails, it remains in memory and
    // goes out with the next Write that succeeds.
    DropDelivered();
    // The same id replaces the pending one, as a phone does.
    std::erase_if(pending_, [&](const ScheduledNotification& n) { return n.id == notification.id; });
    pending_.push_back(notification);
    SortByFire(pending_);
    if (!Write()) return "cannot write " + Path();
    result = " (id " + std::to_string(notification.id) + " at " + UtcText(notification.fireUnix) + ")";
    return "";
}

void LocalNotificationCenter::RemoveAllPending() {
    // With nothing pending and no file there is nothing to clear, and writing would only create an
    // empty file.
    if (pending_.empty() && !Engine::Files().Exists(Path())) return;
    pending_.clear();
    Write();
}

void LocalNotificationCenter::RemovePending(int id) {
    // An unknown id removes nothing and leaves the file untouched.
    const size_t removed = std::erase_if(pending_, [id](const ScheduledNotification& n) { return n.id == id; });
    if (removed) Write();
}

void LocalNotificationCenter::RequestReview() { Log::Info(this, "The review request is shown"); }

std::optional<ScheduledNotification> LocalNotificationCenter::LastOpened() {
    if (!options_.openedFrom) return std::nullopt;
    // The lookup runs once and its result is kept, because a later Schedule drops the passed entry
    // from pending_ and a second search would miss it.
    if (!openedLooked_) {
        openedLooked_ = true;
        const int id = *options_.openedFrom;
        auto it = std::find_if(pending_.begin(), pending_.end(), [id](const auto& n) { return n.id == id; });
        if (it != pending_.end()) {
            opened_ = *it;
        } else {
            Log::Warning(this, "the game was opened from notification " + std::to_string(id) +
                                   ", which is not in " + Path() + "; its texts are unknown");
            opened_ = ScheduledNotification{id, "", "", 0, "none"};
        }
    }
    return opened_;
}

std::string LocalNotificationCenter::PushUserId() {
    if (userId_.empty()) {
        std::random_device rd;
        char buf[17];
        // Two 32-bit values give 16 hex digits, and the 17th byte of the buffer holds the
        // terminator. The id is made once and then reused from the file.
        std::snprintf(buf, sizeof buf, "%08x%08x", rd(), rd());
        userId_ = buf;
        Write();
    }
    return userId_;
}

std::vector<ScheduledNotification> LocalNotificationCenter::ReadFile(std::string* error) {
    const std::string path = Path();
    if (!Engine::Files().Exists(path)) return {};
    std::string why = "cannot be read";
    std::optional<FileContent> c;
    if (std::optional<std::string> text = Engine::Files().Read(path)) c = Parse(*text, why);
    // A missing file has already returned as an empty list without an error; this branch is for a
    // file that exists but gives no content. `error` may be null, and it is left as it was on
    // success.
    if (!c) {
        if (error) *error = path + " " + why;
        return {};
    }
    return c->pending;
}

void LocalNotificationCenter::List(const std::vector<ScheduledNotification>& notifications, std::ostream& out) {
    for (const ScheduledNotification& n : notifications)
        out << LocalText(n.fireUnix) << "  id " << n.id << "  " << OneLine(n.title) << ": " << OneLine(n.body)
            << (n.repeat == "none" ? "" : "  (repeats " + n.repeat + ")") << "\n";
}
