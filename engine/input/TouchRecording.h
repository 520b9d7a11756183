#pragma once
// A run's touches, frame by frame, and their replay. A recorder watches touch
// input's delivery (so it records whatever made the touches: a player, the
// autoplay bot) and notes each event with the frame it reached the game in,
// counted from the recording's start; a replay injects each event again just
// before touch input delivers that frame. A headless run is a function of its
// level, seed and input, so a replay from the same start plays the same run.
//
// The text form is one header line, "evade-touches 1", then one event a line:
// "<frame> <down|move|up|lift> <finger> <x> <y>" ("lift" is an up with no
// position, written without x and y). Positions keep every bit of the float.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Systems.h"
#include "engine/input/Touch.h"

namespace Engine {

struct RecordedTouch {
    uint64_t frame = 0;
    Touch::Injected event;
};

struct TouchRecording {
    std::vector<RecordedTouch> events;

    std::string Save() const;
    /// Parses the text form; on damage, nothing, with the line and what is wrong in `error`.
    static std::optional<TouchRecording> Parse(std::string_view text, std::string* error = nullptr);
};

/// Records into `recording` from now on (frame 0 is the next frame) until stopped.
class TouchRecorder {
public:
    explicit TouchRecorder(TouchRecording& recording);
    ~TouchRecorder();
    TouchRecorder(const TouchRecorder&) = delete;
    TouchRecorder& operator=(const TouchRecorder&) = delete;

private:
    TouchRecording& recording_;
    uint64_t start_;
};

/// Injects a recording's events at their frames (frame 0 is the next frame).
class TouchReplay final : public ISystem {
public:
    explicit TouchReplay(const TouchRecording& recording);
    ~TouchReplay() override;
    TouchReplay(const TouchReplay&) = delete;
    TouchReplay& operator=(const TouchReplay&) = delete;

    const char* SystemName() const override { return "TouchReplay"; }
    void OnInput() override;
    /// Every event has been injected.
    bool Done() const { return next_ >= recording_.events.size(); }

private:
    const TouchRecording& recording_;
    uint64_t start_;
    size_t next_ = 0;
};

} // namespace Engine
