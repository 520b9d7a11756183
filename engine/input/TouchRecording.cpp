/*
 * Stores delivered touch events with their frame numbers, converts them to and from text, and
 * plays them back. TouchRecorder hooks touch input's delivery observer and appends to a recording;
 * TouchReplay is a system that runs earlier in the input phase and queues events which touch input
 * then takes in the same frame. Both count frames from the one after their construction and keep
 * only a reference, so the recording must outlive them.
 */
#include "engine/input/TouchRecording.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/time/Time.h"

namespace Engine {

namespace {

// Just before touch input (-1000) and the interface (-1001) take the frame's events.
constexpr int kReplayOrder = -1100;
// Save writes this line, but Parse compares its two words with literals of its own, so a change of
// format has to be made in both.
constexpr std::string_view kHeader = "evade-touches 1";

const char* KindName(const Touch::Injected& e) {
    switch (e.kind) {
        case Touch::Injected::Kind::Down: return "down";
        case Touch::Injected::Kind::Move: return "move";
        case Touch::Injected::Kind::Up: return e.hasPosition ? "up" : "lift";
    }
    return "up";
}

// Carriage returns count as blanks, so text with Windows line ends parses as well. The words are
// views into the line and are valid only as long as its text.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole word must be consumed, so "12x" fails, and so does a value too large for T. A minus
// sign fails for an unsigned T such as the frame.
template <class T>
bool Number(std::string_view w, T& out) {
    const char* end = w.data() + w.size();
    auto r = std::from_chars(w.data(), end, out);
    return r.ec == std::errc() && r.ptr == end;
}

bool Coordinate(std::string_view w, float& out) {
    // strtof reads the shortest round-trip form Save writes; the whole word must be a finite number.
    std::string s(w);
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
}

} // namespace

std::string TouchRecording::Save() const {
    std::string out(kHeader);
    out += '\n';
    // The longest line, with a 20-digit frame and two 15-character coordinates, takes about 70
    // characters.
    char line[128];
    for (const RecordedTouch& t : events) {
        const Touch::Injected& e = t.event;
        // Nine significant digits identify a float exactly: 0.1f is written as 0.100000001 and
        // reads back as the same value.
        if (e.kind == Touch::Injected::Kind::Up && !e.hasPosition)
            std::snprintf(line, sizeof line, "%llu lift %d\n", static_cast<unsigned long long>(t.frame), e.index);
        else
            std::snprintf(line, sizeof line, "%llu %s %d %.9g %.9g\n", static_cast<unsigned long long>(t.frame),
                          KindName(e), e.index, static_cast<double>(e.position.x), static_cast<double>(e.position.y));
        out += line;
    }
    return out;
}

std::optional<TouchRecording> TouchRecording::Parse(std::string_view text, std::string* error) {
    auto fail = [&](size_t lineNo, const std::string& what) -> std::optional<TouchRecording> {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    TouchRecording r;
    size_t lineNo = 0, at = 0;
    uint64_t lastFrame = 0;
    // The <= lets text that ends in a newline yield one last empty line, which is skipped below;
    // at then passes the size and ends the loop.
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNo;
        const auto w = Words(line);
        if (lineNo == 1) {
            if (w.size() != 2 || w[0] != "evade-touches" || w[1] != "1")
                return fail(lineNo, "not a touch recording (expected \"evade-touches 1\")");
            continue;
        }
        if (w.empty()) continue;
        RecordedTouch t;
        if (!Number(w[0], t.frame)) return fail(lineNo, "the frame is not a whole number");
        // Replay stops at the first event that is not due yet, so an earlier frame behind a later
        // one would be injected late. Equal frames are fine and keep their order.
        if (t.frame < lastFrame) return fail(lineNo, "frames go backwards");
        if (w.size() < 3 || !Number(w[2], t.event.index) || t.event.index < 0)
            return fail(lineNo, "the finger is missing or not a whole number from 0");
        using Kind = Touch::Injected::Kind;
        if (w[1] == "lift") {
            if (w.size() != 3) return fail(lineNo, "\"lift\" takes a frame and a finger only");
            t.event.kind = Kind::Up;
            t.event.hasPosition = false;
        } else {
            if (w[1] == "down") t.event.kind = Kind::Down;
            else if (w[1] == "move") t.event.kind = Kind::Move;
            else if (w[1] == "up") t.event.kind = Kind::Up;
            else return fail(lineNo, "unknown event \"" + std::string(w[1]) + "\"");
            if (w.size() != 5 || !Coordinate(w[3], t.event.position.x) || !Coordinate(w[4], t.event.position.y))
                return fail(lineNo, "expected a finite x and y");
        }
        lastFrame = t.frame;
        r.events.push_back(t);
    }
    if (lineNo == 0 || text.empty()) return fail(1, "empty");
    return r;
}

TouchRecorder::TouchRecorder(TouchRecording& recording) : recording_(recording), start_(Time::frameCount() + 1) {
    // Touch holds a single observer, so only one recorder can listen at a time. The lambda
    // captures this, which is why the destructor must remove it and copying is disabled. Made at
    // frame count 41, start_ is 42, and an event delivered at 45 is stored as frame 3.
    Touch::Get().SetDeliveryObserver([this](const Touch::Injected& e) {
        recording_.events.push_back({Time::frameCount() - start_, e});
    });
}

TouchRecorder::~TouchRecorder() { Touch::Get().SetDeliveryObserver(nullptr); }

TouchReplay::TouchReplay(const TouchRecording& recording) : recording_(recording), start_(Time::frameCount() + 1) {
    Systems::Register(this, kReplayOrder);
}

TouchReplay::~TouchReplay() { Systems::Unregister(this); }

void TouchReplay::OnInput() {
    const uint64_t frame = Time::frameCount() - start_;
    Touch& touch = Touch::Get();
    // Injects everything due, several events of one frame included, in recorded order; next_ only
    // moves forward, so no event is sent twice.
    while (next_ < recording_.events.size() && recording_.events[next_].frame <= frame)
        touch.InjectRecorded(recording_.events[next_++].event);
}

} // namespace Engine
