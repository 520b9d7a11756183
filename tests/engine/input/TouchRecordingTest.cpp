/*
 * Records a gesture, saves it as text, parses it back and replays it, then checks that the touch
 * callbacks come out the same. The fixture subscribes to the shared Touch instance and writes each
 * callback as a line starting with the frame number, so two runs compare as lists of strings. A
 * second test feeds damaged texts to the parser and checks the error and the line number it names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FrameFixture.h"
#include "engine/input/TouchRecording.h"

using namespace Engine;

namespace {

class TouchRecordingTest : public Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        touch.Reset();
        touch.SubscribeDown([this](const Finger& f) { Log("down", f); });
        touch.SubscribeUpdate([this](const Finger& f) { Log(TouchPhaseName(f.phase), f); });
        touch.SubscribeUp([this](const Finger& f) { Log("up", f); });
    }
    void TearDown() override {
        // The handlers capture this fixture, so they are dropped while it still exists and before
        // the base fixture tears down.
        touch.Reset();
        FrameFixture::TearDown();
    }
    void Log(const std::string& what, const Finger& f) {
        char buf[160];
        // Nine significant digits tell any two different floats apart, so equal text means equal
        // positions.
        std::snprintf(buf, sizeof buf, "%llu %s %d %.9g %.9g", static_cast<unsigned long long>(Time::frameCount()),
                      what.c_str(), f.index, f.screenPosition.x, f.screenPosition.y);
        seen.emplace_back(buf);
    }
    /// A short gesture: a tap, then a drag with a second finger, a lift without a position.
    void Gesture() {
        touch.InjectDown(0, {100.25f, 200.125f});
        Frames(1);
        touch.InjectUp(0, {101, 201});
        touch.InjectDown(1, {0.1f, 1919.9f});
        Frames(2);
        touch.InjectMove(1, {5.3333333f, 1800});
        Frames(1);
        touch.InjectUp(1);
        Frames(2);
    }
    Touch& touch = Touch::Get();
    std::vector<std::string> seen;
};

} // namespace

TEST_F(TouchRecordingTest, AReplayFromTheSavedTextDeliversTheSameFingersAtTheSameFrames) {
    TouchRecording recording;
    const uint64_t recordedFrom = Time::frameCount();
    {
        // The recorder lives only for the gesture, so it is gone before the replay sends its own
        // touches.
        TouchRecorder recorder(recording);
        Gesture();
    }
    const std::vector<std::string> original = seen;
    ASSERT_EQ(recording.events.size(), 5u);
    EXPECT_EQ(recording.events[0].frame, 0u);
    // The gesture's five events fall on frames 0, 1, 1, 3 and 4: the lift and the second down
    // share a frame, and two frames pass before the move.
    EXPECT_EQ(recording.events.back().frame, 4u);

    std::string error;
    const auto loaded = TouchRecording::Parse(recording.Save(), &error);
    ASSERT_TRUE(loaded) << error;
    Frames(3);   // the replay starts later: frames count from its own start
    const uint64_t replayedFrom = Time::frameCount();
    seen.clear();
    {
        TouchReplay replay(*loaded);
        // The gesture itself runs 1 + 2 + 1 + 2 = 6 frames, so the replay gets the same number,
        // including the quiet ones that still deliver updates.
        Frames(6);
        EXPECT_TRUE(replay.Done());
    }
    ASSERT_EQ(seen.size(), original.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        // Same event, same finger, same bits of position, same frame relative to the start.
        const auto shifted = [](const std::string& line, uint64_t from) {
            const size_t space = line.find(' ');
            // Rebases the frame number: "12 down 0 5 5" with a start of 10 becomes "2 down 0 5 5".
            return std::to_string(std::stoull(line.substr(0, space)) - from) + line.substr(space);
        };
        EXPECT_EQ(shifted(seen[i], replayedFrom), shifted(original[i], recordedFrom));
    }
}

TEST_F(TouchRecordingTest, ADamagedRecordingIsRefusedWithItsLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: not a touch recording"},
        {"evade-touches 2\n", "line 1: not a touch recording"},
        {"evade-touches 1\n0 down 0 1 2\nx down 0 1 2\n", "line 3: the frame is not a whole number"},
        {"evade-touches 1\n5 down 0 1 2\n4 up 0 1 2\n", "line 3: frames go backwards"},
        {"evade-touches 1\n0 down -1 1 2\n", "line 2: the finger is missing"},
        {"evade-touches 1\n0 press 0 1 2\n", "line 2: unknown event"},
        {"evade-touches 1\n0 down 0 nan 2\n", "line 2: expected a finite x and y"},
        {"evade-touches 1\n0 down 0 1\n", "line 2: expected a finite x and y"},
        {"evade-touches 1\n0 lift 0 1 2\n", "line 2: \"lift\" takes"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(TouchRecording::Parse(c.text, &error)) << c.text;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. The last case relies on it, as it gives just the beginning of its message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    }
    // A blank line is skipped, a null error pointer is accepted, and a lift needs only its finger.
    const auto ok = TouchRecording::Parse("evade-touches 1\n\n3 lift 2\n", nullptr);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->events.size(), 1u);
    EXPECT_FALSE(ok->events[0].event.hasPosition);
}
