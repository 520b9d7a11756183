/*
 * Stamps analytics events, keeps them in a bounded in-memory record and appends them as JSON lines
 * to a file. The public senders all end in Send, which writes straight away once Start has run and
 * otherwise holds the event; Start writes the held ones in order. All of it shares one state
 * behind one mutex. That mutex is not recursive, so code that runs while it is held must not call
 * back into Quillon.
 */
#include "game/services/Quillon.h"

#include <cstdio>
#include <deque>

#include "engine/platform/Clock.h"
#include "engine/platform/FileSystem.h"
#include "core/util/Log.h"

using Tolvar::Core::Log;

namespace {

struct QuillonState {
    std::mutex mutex;
    bool started = false;
    bool appendFailing = false;          // so a full disk gives one warning, not one per event
    bool heldOverflowWarned = false;
    std::deque<AnalyticsEvent> held;     // sent before Start
    std::deque<AnalyticsEvent> recorded; // the recorder tests read (bounded, oldest dropped)
};

// Built on first use, so an event sent while other static objects are still being constructed
// finds a ready state.
QuillonState& State() {
    static QuillonState state;
    return state;
}

std::string IsoUtc(double unixSeconds) {
    Engine::DateTime t = Engine::ToDateTime(unixSeconds, 0);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.millisecond);
    return buf;
}

// Called with the state locked.
void WriteLine(QuillonState& s, const AnalyticsEvent& e) {
    const std::string path = Engine::DataPath(Quillon::FileName);
    // A success clears the flag, so a later run of failures warns again. A line that could not be
    // appended is not tried again.
    if (Engine::Files().Append(path, e.ToJsonLine() + "\n")) {
        s.appendFailing = false;
    } else if (!s.appendFailing) {
        s.appendFailing = true;
        Log::Warning(Log::Of<Quillon>(), "could not append to " + path + "; events are kept in memory only");
    }
}

} // namespace

// Setting a key again replaces its value. The separate integer overload keeps whole numbers free
// of a decimal point in the JSON.
Params& Params::Set(const std::string& key, int64_t value) {
    values_[key] = value;
    return *this;
}

Params& Params::Set(const std::string& key, double value) {
    values_[key] = value;
    return *this;
}

Params& Params::Set(const std::string& key, const std::string& value) {
    values_[key] = value;
    return *this;
}

std::string AnalyticsEvent::ToJsonLine() const {
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    line["name"] = name;
    // Present only for events sent through ServiceEvent with a non-empty service name.
    if (!service.empty()) line["service"] = service;
    line["level"] = level;
    // Anything but an object is written as {}, so a reader can count on the type of "params".
    line["params"] = params.is_object() ? params : nlohmann::ordered_json::object();
    line["time"] = IsoUtc(time);
    line["unix"] = time;
    // Replace rather than throw on text that is not UTF-8: an event must never fail.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void Quillon::Event(const std::string& type, int level, const std::optional<Params>& parameters) {
    AnalyticsEvent e;
    e.name = type;
    e.level = level;
    e.params = parameters ? parameters->Values() : nlohmann::ordered_json::object();
    Send(std::move(e));
}

void Quillon::ServiceEvent(const std::string& service, const std::string& type, int level,
                           const std::optional<Params>& parameters) {
    AnalyticsEvent e;
    e.name = type;
    e.service = service;
    e.level = level;
    e.params = parameters ? parameters->Values() : nlohmann::ordered_json::object();
    Send(std::move(e));
}

void Quillon::LevelStarted(int level, const std::optional<Params>& parameters) {
    Event("LevelStarted", level, parameters);
}

void Quillon::LevelFailed(int level, const std::optional<Params>& parameters) {
    Event("LevelFailed", level, parameters);
}

void Quillon::Transaction(const std::string& type, int level, int64_t amount, int64_t finalAmount,
                          const std::string& source) {
    Event("Transaction", level,
          Params::New().Set("type", type).Set("amount", amount).Set("finalAmount", finalAmount).Set("source", source));
}

void Quillon::Send(AnalyticsEvent e) {
    // Stamped here and not when written, so a held event keeps the time it was sent, however late
    // Start comes.
    e.time = Engine::WallClock().UnixSeconds();
    QuillonState& s = State();
    std::lock_guard lock(s.mutex);
    // Making room before the push keeps the size at or below the limit.
    if (s.recorded.size() >= Quillon::MaxRecordedEvents) s.recorded.pop_front();
    s.recorded.push_back(e);
    if (s.started) {
        WriteLine(s, e);
        return;
    }
    // When the queue is full the oldest event gives way to the new one, with one warning until
    // Start or Reset clears the flag.
    if (s.held.size() >= MaxHeldEvents) {
        s.held.pop_front();
        if (!s.heldOverflowWarned) {
            s.heldOverflowWarned = true;
            Log::Warning(Log::Of<Quillon>(), "too many events before the service started; the oldest are dropped");
        }
    }
    s.held.push_back(std::move(e));
}

void Quillon::Start() {
    QuillonState& s = State();
    std::lock_guard lock(s.mutex);
    if (s.started) return;
    s.started = true;
    // Written under the lock, so an event sent meanwhile from another thread waits and lands after
    // the held ones.
    for (const AnalyticsEvent& e : s.held) WriteLine(s, e);
    s.held.clear();
    s.heldOverflowWarned = false;
}

void Quillon::Stop() {
    QuillonState& s = State();
    std::lock_guard lock(s.mutex);
    // Later events are held again and go out at the next Start.
    s.started = false;
}

bool Quillon::IsStarted() {
    QuillonState& s = State();
    std::lock_guard lock(s.mutex);
    return s.started;
}

std::vector<AnalyticsEvent> Quillon::Recorded() {
    QuillonState& s = State();
    std::lock_guard lock(s.mutex);
    // A copy, so the caller can read it without the lock while new events arrive.
    return {s.recorded.begin(), s.recorded.end()};
}

void Quillon::ClearRecorded() {
    QuillonState& s = State();
    std::lock_guard lock(s.mutex);
    s.recorded.clear();
}

// Clears the memory side only: held events are dropped unwritten, and lines already in the file
// stay.
void Quillon::Reset() {
    QuillonState& s = State();
    std::lock_guard lock(s.mutex);
    s.started = false;
    s.appendFailing = false;
    s.heldOverflowWarned = false;
    s.held.clear();
    s.recorded.clear();
}
