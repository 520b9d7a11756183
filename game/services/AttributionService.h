#pragma once
// The attribution service, kept local: every tracked event becomes one line of
// analytics.jsonl marked "service": "attribution", with the event token as its
// only parameter. Safe from any thread.
#include <string>

class AttributionService {
public:
    static constexpr const char* ServiceName = "attribution";
    static constexpr const char* EventName = "track_event";

    /// Tracks the event with this token (no purchase receipt); `level` is the level it was earned at.
    static void TrackEvent(const std::string& eventToken, int level);
};
