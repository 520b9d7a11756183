/*
 * Injects touches into the shared Touch instance and checks which callbacks the next frame
 * delivers. Injected events wait in a queue until Frames runs the input phase, so each test
 * injects first, steps the frames and then looks at the recorded strings or the live fingers. The
 * tests cover the order and deltas of callbacks, the lifetime of a finger, the interface and world
 * hooks, and input that must be refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FrameFixture.h"
#include "engine/input/Touch.h"

using namespace Engine;

namespace {

class TouchTest : public Testing::FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        touch.Reset();
        touch.SubscribeDown([this](const Finger& f) { Record("down", f); });
        touch.SubscribeUpdate([this](const Finger& f) { Record(TouchPhaseName(f.phase), f); });
        touch.SubscribeUp([this](const Finger& f) { Record("up", f); });
    }
    void TearDown() override {
        // Drops the handlers first: they capture this fixture, and in one test also local
        // variables that are gone by now.
        touch.Reset();
        FrameFixture::TearDown();
    }
    void Record(const std::string& what, const Finger& f) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s %d at (%g,%g) delta (%g,%g)", what.c_str(), f.index, f.screenPosition.x,
                      f.screenPosition.y, f.screenDelta.x, f.screenDelta.y);
        events.emplace_back(buf);
    }
    Touch& touch = Touch::Get();
    std::vector<std::string> events;
};

} // namespace

TEST_F(TouchTest, InjectedFingersDeliverDownUpdateAndUpWithDeltasInTheInputPhase) {
    touch.InjectDown(0, {100, 200});
    EXPECT_TRUE(events.empty());   // queued until the frame's input phase
    Frames(1);
    touch.InjectMove(0, {110, 190});
    touch.InjectMove(0, {130, 170});   // two moves in one frame: one update, the whole delta
    touch.InjectDown(1, {500, 500});
    Frames(1);
    Frames(1);   // held still
    touch.InjectUp(0, {140, 160});
    touch.InjectUp(1);
    Frames(1);
    Frames(1);   // nothing left

    // Within a frame the downs come first, then the updates. A new finger gets a Stationary update
    // in the frame of its down, while a lifted finger gets its up and no update. The two moves run
    // from (100,200) to (130,170), hence the single delta (30,-30). Finger 1 is lifted without a
    // position and keeps its last one.
    const std::vector<std::string> expected = {
        "down 0 at (100,200) delta (0,0)",  "Stationary 0 at (100,200) delta (0,0)",
        "down 1 at (500,500) delta (0,0)",  "Moved 0 at (130,170) delta (30,-30)",
        "Stationary 1 at (500,500) delta (0,0)", "Stationary 0 at (130,170) delta (0,0)",
        "Stationary 1 at (500,500) delta (0,0)", "up 0 at (140,160) delta (10,-10)",
        "up 1 at (500,500) delta (0,0)",
    };
    EXPECT_EQ(events, expected);
    EXPECT_EQ(touch.FingerCount(), 0u);
}

TEST_F(TouchTest, AQuickTapWithinOneFrameIsADownThenAnUp) {
    touch.InjectDown(0, {10, 10});
    touch.InjectUp(0, {12, 10});
    touch.InjectMove(3, {1, 1});   // a finger that is not down: a hovering mouse, not a touch
    Frames(1);
    // The down keeps its own position and the up carries the delta of 2, so neither event is lost
    // in the shared frame. No update comes between them.
    EXPECT_EQ(events, (std::vector<std::string>{"down 0 at (10,10) delta (0,0)", "up 0 at (12,10) delta (2,0)"}));
}

TEST_F(TouchTest, FingersAreKeptInOrderAndStayPutWhileDown) {
    touch.InjectDown(2, {1, 1});
    Frames(1);
    const Finger* two = touch.FindFinger(2);
    ASSERT_NE(two, nullptr);
    touch.InjectDown(0, {2, 2});
    touch.InjectDown(1, {3, 3});
    Frames(1);
    ASSERT_EQ(touch.FingerCount(), 3u);
    EXPECT_EQ(touch.Fingers()[0]->index, 0);
    EXPECT_EQ(touch.Fingers()[2]->index, 2);
    // Fingers 0 and 1 now sort ahead of it in the list, yet the address must not change.
    EXPECT_EQ(touch.FindFinger(2), two);   // a handler may keep its finger until the up
    // The age is 0 in the frame of the down, and one step of 1/60 second has passed since.
    EXPECT_NEAR(two->age, 1.0 / 60, 1e-12);
    EXPECT_NE(touch.Fingers()[0]->touchId, touch.Fingers()[1]->touchId);
}

TEST_F(TouchTest, OverInterfaceAndWorldPositionsComeFromTheirHooks) {
    const Finger* seen = nullptr;
    bool overAtDown = true;
    touch.SubscribeDown([&](const Finger& f) {
        // Keeps the address past the callback, which works because a finger stays in place while
        // it is down.
        seen = &f;
        overAtDown = f.IsOverInterface();
    });
    touch.InjectDown(0, {50, 50});
    Frames(1);
    EXPECT_FALSE(overAtDown);   // nothing answers yet: never over the interface

    // The interface claims the bottom 100 pixels; the camera maps pixels to metres.
    touch.SetOverInterfaceQuery([](glm::vec2 p) { return p.y < 100; });
    touch.SetScreenToWorld([](glm::vec2 p, float depth) { return glm::vec3(p / 100.0f, depth); });
    touch.InjectDown(1, {300, 80});
    Frames(1);
    EXPECT_TRUE(overAtDown);
    EXPECT_TRUE(seen->startedOverInterface);
    touch.InjectMove(1, {400, 280});
    Frames(1);
    const Finger* f = touch.FindFinger(1);
    EXPECT_FALSE(f->IsOverInterface());
    // The flag is fixed at the down, at y = 80 and so below 100, while IsOverInterface asks again
    // for the current y of 280.
    EXPECT_TRUE(f->startedOverInterface);
    EXPECT_EQ(f->GetWorldPosition(5), glm::vec3(4, 2.8f, 5));
    // From (300,80) to (400,280) is (100,200) pixels, or (1,2) metres. Both ends use the same
    // depth, so z cancels to 0.
    EXPECT_EQ(f->GetWorldDelta(5), glm::vec3(1, 2, 0));
}

TEST_F(TouchTest, BadInjectionsAreIgnoredAndTheScreenHasThePhonesSize) {
    touch.InjectDown(-1, {1, 1});
    // One bad coordinate is enough to refuse the whole event, even with a valid finger index.
    touch.InjectDown(0, {std::nanf(""), 1});
    Frames(1);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    Screen::SetSize(0, 100);   // refused
    // A zero width must leave the old size in place.
    EXPECT_EQ(Screen::width(), 1080);
}
