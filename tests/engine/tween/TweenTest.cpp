/*
 * Steps the tween manager by hand and compares the tweened values, callback counts and handle
 * states with figures worked out from the elapsed time. The Tweens functions build a tween on a
 * getter and setter pair or on a Transform, calls chained on the returned handle configure it, and
 * Step or Run then advances it by passing a scaled and an unscaled time step to
 * TweenManager::Update. The manager and the world are singletons shared by the tests, so the
 * fixture resets both around each one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

using namespace Engine;

namespace {

class Tweening : public ::testing::Test {
protected:
    void SetUp() override {
        World::Get().Reset();
        TweenManager::Get().Reset();
    }
    // Tweens are dropped first, so that none still targets an object when the world is reset.
    void TearDown() override {
        TweenManager::Get().Reset();
        World::Get().Reset();
    }
    // Advances both clocks by `seconds` in steps of `step` (time scale 1).
    static void Run(double seconds, double step = 1.0 / 60.0) {
        // The margin absorbs rounding in the sum: 60 additions of 1/60 may land just below 1.0,
        // and without it Run(1.0) could take a 61st step.
        for (double t = 0; t < seconds - 1e-9; t += step) TweenManager::Get().Update(step, step);
    }
    static void Step(double scaled, double unscaled) { TweenManager::Get().Update(scaled, unscaled); }
};

} // namespace

TEST_F(Tweening, LinearTweenIsHalfwayAtHalfTimeAndCompletesOnce) {
    float v = 0;
    int updates = 0, completes = 0;
    TweenHandle h = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 10.0f, 1.0)
                        .SetEase(Ease::Linear)
                        .OnUpdate([&] { ++updates; })
                        .OnComplete([&] { ++completes; });
    Step(0.5, 0.5);
    EXPECT_FLOAT_EQ(v, 5.0f);
    EXPECT_TRUE(h.IsPlaying());
    Step(0.25, 0.25);
    EXPECT_FLOAT_EQ(v, 7.5f);
    Step(0.5, 0.5);   // overshoots the end: clamps
    EXPECT_FLOAT_EQ(v, 10.0f);
    Step(0.5, 0.5);
    EXPECT_EQ(completes, 1);
    // Updates come at 0.5, 0.75 and the clamped end; the fourth step finds the tween already gone.
    EXPECT_EQ(updates, 3);
    EXPECT_FALSE(h.IsActive());   // auto-killed at completion
}

TEST_F(Tweening, EveryCurveStartsAtZeroEndsAtOneAndHasItsKnownMidpoint) {
    struct Case { Ease ease; float mid; };
    // The midpoints follow from the formulas: InQuart gives 0.5^4 = 0.0625, InExpo 2^-5 = 0.03125.
    // Each Out value is 1 minus its In value, and the InOut curves cross 0.5 by symmetry. Back and
    // Elastic leave the 0 to 1 range on the way, hence values such as -0.0877 and 1.0877.
    const Case cases[] = {
        {Ease::Linear, 0.5f},
        {Ease::InSine, 1.0f - std::sqrt(0.5f)}, {Ease::OutSine, std::sqrt(0.5f)}, {Ease::InOutSine, 0.5f},
        {Ease::InQuad, 0.25f}, {Ease::OutQuad, 0.75f}, {Ease::InOutQuad, 0.5f},
        {Ease::InCubic, 0.125f}, {Ease::OutCubic, 0.875f}, {Ease::InOutCubic, 0.5f},
        {Ease::InQuart, 0.0625f}, {Ease::OutQuart, 0.9375f}, {Ease::InOutQuart, 0.5f},
        {Ease::InQuint, 0.03125f}, {Ease::OutQuint, 0.96875f}, {Ease::InOutQuint, 0.5f},
        {Ease::InExpo, 0.03125f}, {Ease::OutExpo, 0.96875f}, {Ease::InOutExpo, 0.5f},
        {Ease::InCirc, 1.0f - std::sqrt(0.75f)}, {Ease::OutCirc, std::sqrt(0.75f)}, {Ease::InOutCirc, 0.5f},
        {Ease::InElastic, -0.015625f}, {Ease::OutElastic, 1.015625f}, {Ease::InOutElastic, 0.5f},
        {Ease::InBack, -0.0876975f}, {Ease::OutBack, 1.0876975f}, {Ease::InOutBack, 0.5f},
        {Ease::InBounce, 0.234375f}, {Ease::OutBounce, 0.765625f}, {Ease::InOutBounce, 0.5f},
    };
    EXPECT_EQ(std::size(cases), static_cast<size_t>(kEaseCount - 1));   // every curve but Unset
    for (const Case& c : cases) {
        SCOPED_TRACE(EaseName(c.ease));
        EXPECT_NEAR(EvaluateEase(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(EvaluateEase(c.ease, 0.5f), c.mid, 1e-5f);
        EXPECT_NEAR(EvaluateEase(c.ease, 1.0f), 1.0f, 1e-6f);
        Ease back;
        // Asserted rather than expected, because a failed lookup could leave back unset for the
        // comparison below.
        ASSERT_TRUE(EaseFromName(EaseName(c.ease), back));
        EXPECT_EQ(back, c.ease);
    }
    Ease unknown;
    EXPECT_FALSE(EaseFromName("OutWobble", unknown));
}

TEST_F(Tweening, YoyoLoopsGoThereAndBackWithOneCallbackPerLoop) {
    float v = 0;
    int steps = 0, completes = 0;
    // Each loop lasts 1 s, so odd loops run 0 to 1 and even ones 1 to 0; at 1.5 s the value is 1 -
    // 0.5.
    Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0)
        .SetEase(Ease::Linear)
        .SetLoops(3, LoopType::Yoyo)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    Step(0.5, 0.5);
    EXPECT_FLOAT_EQ(v, 0.5f);
    Step(1.0, 1.0);   // 1.5: half way back
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_EQ(steps, 1);
    Step(0.75, 0.75);   // 2.25: forwards again
    EXPECT_FLOAT_EQ(v, 0.25f);
    Step(5.0, 5.0);   // past the end: the third loop ends forwards
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
}

TEST_F(Tweening, RestartAndIncrementalLoops) {
    float a = 0, b = 0;
    TweenHandle endless = Tweens::To([&] { return a; }, [&](float x) { a = x; }, 2.0f, 1.0)
                              .SetEase(Ease::Linear)
                              .SetLoops(-1, LoopType::Restart);
    Tweens::To([&] { return b; }, [&](float x) { b = x; }, 1.0f, 1.0).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
    // Time 2.25 is two loops plus a quarter: Restart gives 0.25 * 2 = 0.5, Incremental gives 2 * 1
    // + 0.25 = 2.25.
    Step(2.25, 2.25);
    EXPECT_NEAR(a, 0.5f, 1e-5f);   // third pass, a quarter in
    EXPECT_NEAR(b, 2.25f, 1e-5f);  // each loop carries on from the last end
    Step(10, 10);
    EXPECT_TRUE(endless.IsPlaying());   // never completes
    EXPECT_FLOAT_EQ(b, 3.0f);
    endless.Complete();   // endless tweens cannot be completed
    EXPECT_TRUE(endless.IsActive());
}

TEST_F(Tweening, SequenceAppendsJoinsIntervalsAndCallbacksInOrder) {
    GameObject* go = GameObject::Create("box");
    Transform* t = go->transform();
    std::vector<std::string> calls;
    TweenHandle seq = Tweens::Sequence();
    // Timeline: first move 0 to 1 s, joined scale 0 to 0.5, interval to 1.5, second move 1.5 to
    // 2.5. Join lines up with the start of the tween last appended, while InsertCallback takes an
    // absolute time, so "quarter" fires at 0.25 although it is added after the second move.
    seq.Append(Tweens::LocalMoveX(t, 1.0f, 1.0).SetEase(Ease::Linear))
        .Join(Tweens::Scale(t, 2.0f, 0.5).SetEase(Ease::Linear))
        .AppendInterval(0.5)
        .AppendCallback([&] { calls.push_back("after interval"); })
        .Append(Tweens::LocalMoveX(t, 3.0f, 1.0).SetEase(Ease::Linear))
        .InsertCallback(0.25, [&] { calls.push_back("quarter"); })
        .OnComplete([&] { calls.push_back("complete"); });
    EXPECT_DOUBLE_EQ(seq.Duration(), 2.5);

    Step(0.5, 0.5);
    EXPECT_FLOAT_EQ(t->localPosition().x, 0.5f);
    EXPECT_FLOAT_EQ(t->localScale().x, 2.0f);   // the joined scale ran alongside
    EXPECT_EQ(calls, std::vector<std::string>{"quarter"});
    Step(1.0, 1.0);   // 1.5: end of the interval
    EXPECT_FLOAT_EQ(t->localPosition().x, 1.0f);
    EXPECT_EQ(calls.back(), "after interval");
    Step(0.5, 0.5);   // 2.0: the second move starts from where the first ended
    // Halfway from 1 to 3. Had the start been read when the tween was built, at x = 0, this would
    // be 1.5.
    EXPECT_FLOAT_EQ(t->localPosition().x, 2.0f);
    Step(1.0, 1.0);
    EXPECT_FLOAT_EQ(t->localPosition().x, 3.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"quarter", "after interval", "complete"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(Tweening, LoopingSequenceFiresItsCallbacksEveryLoopEvenInOneBigStep) {
    float v = 0;
    int at0 = 0, atEnd = 0;
    Tweens::Sequence()
        .AppendCallback([&] { ++at0; })
        .Append(Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0).SetEase(Ease::Linear))
        .AppendCallback([&] { ++atEnd; })
        .SetLoops(3, LoopType::Restart);
    // Passes the loop end at 1.0 within a single update: the opening callback is due at 0 and 1.0,
    // the closing one at 1.0.
    Step(1.5, 1.5);
    EXPECT_FLOAT_EQ(v, 0.5f);   // restarted from the start value
    EXPECT_EQ(at0, 2);
    EXPECT_EQ(atEnd, 1);
    Step(10, 10);
    EXPECT_EQ(at0, 3);
    EXPECT_EQ(atEnd, 3);
    EXPECT_FLOAT_EQ(v, 1.0f);
}

TEST_F(Tweening, ScaledTimeFollowsTheTimeScaleAndUnscaledIgnoresIt) {
    float scaled = 0, unscaled = 0;
    Tweens::To([&] { return scaled; }, [&](float x) { scaled = x; }, 1.0f, 1.0).SetEase(Ease::Linear);
    Tweens::To([&] { return unscaled; }, [&](float x) { unscaled = x; }, 1.0f, 1.0).SetEase(Ease::Linear).SetUnscaledTime();
    // Slow motion at 0.2: one real second moves game time 0.2 s.
    for (int i = 0; i < 30; ++i) Step(0.2 / 60.0, 1.0 / 60.0);
    EXPECT_NEAR(scaled, 0.1f, 1e-4f);
    EXPECT_NEAR(unscaled, 0.5f, 1e-4f);
    // Paused game time: only the unscaled one moves.
    for (int i = 0; i < 30; ++i) Step(0.0, 1.0 / 60.0);
    EXPECT_NEAR(scaled, 0.1f, 1e-4f);
    EXPECT_NEAR(unscaled, 1.0f, 1e-4f);
    // The scaled one needs five real seconds in all at 0.2.
    for (int i = 0; i < 4 * 60 + 30; ++i) Step(0.2 / 60.0, 1.0 / 60.0);
    // 270 frames add 270 * 0.2 / 60 = 0.9 to the earlier 0.1.
    EXPECT_NEAR(scaled, 1.0f, 1e-4f);
}

TEST_F(Tweening, TweenOnADestroyedTargetStopsQuietly) {
    GameObject* go = GameObject::Create("doomed");
    int completes = 0, kills = 0;
    TweenHandle h = Tweens::LocalMoveY(go->transform(), 5.0f, 1.0).OnComplete([&] { ++completes; }).OnKill([&] { ++kills; });
    Step(0.5, 0.5);
    LogCapture log;
    DestroyImmediate(go);   // freed at once: the tween must not touch it again
    Step(0.5, 0.5);
    Step(0.5, 0.5);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(completes, 0);
    // A dead target ends the tween without either callback, so clean-up must not rely on OnKill
    // alone.
    EXPECT_EQ(kills, 0);
    EXPECT_TRUE(log.Lines().empty());

    // The same inside a sequence: the dead part is skipped, the rest plays on.
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    TweenHandle seq = Tweens::Sequence();
    seq.Append(Tweens::LocalMoveX(a->transform(), 1.0f, 1.0)).Join(Tweens::LocalMoveX(b->transform(), 1.0f, 1.0).SetEase(Ease::Linear));
    Step(0.5, 0.5);
    // Destroy marks the object and leaves its removal to FlushDestroyed below, so the sequence
    // meets both a marked target and a removed one.
    Destroy(a);
    Step(0.25, 0.25);
    EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 0.75f);
    World::Get().FlushDestroyed();
    Step(1.0, 1.0);
    EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 1.0f);
}

TEST_F(Tweening, KillByTargetStopsOnlyThatTargetsTweens) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    Tweens::LocalMoveX(a->transform(), 1.0f, 1.0);
    Tweens::Scale(a->transform(), 2.0f, 1.0);
    TweenHandle other = Tweens::LocalMoveX(b->transform(), 1.0f, 1.0).SetEase(Ease::Linear);
    EXPECT_TRUE(TweenManager::Get().IsTweening(a->transform()));
    // Counts both tweens on this Transform. They are killed before their first update, so the
    // position below is still exactly 0.
    EXPECT_EQ(TweenManager::Get().Kill(a->transform()), 2);
    EXPECT_FALSE(TweenManager::Get().IsTweening(a->transform()));
    Step(0.5, 0.5);
    EXPECT_EQ(a->transform()->localPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 0.5f);
    EXPECT_TRUE(other.IsPlaying());

    // Kill with complete jumps to the end first; kill by id.
    EXPECT_EQ(TweenManager::Get().Kill(b->transform(), true), 1);
    EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 1.0f);
    Tweens::DelayedCall(1, [] {}).SetId("timer");
    EXPECT_EQ(TweenManager::Get().Kill("timer"), 1);
    EXPECT_EQ(TweenManager::Get().ActiveCount(), 0u);
}

TEST_F(Tweening, PunchAndShakeEndExactlyWhereTheyStarted) {
    GameObject* go = GameObject::Create("label");
    Transform* t = go->transform();
    t->SetLocalScale(glm::vec3(1.5f));
    Tweens::PunchScale(t, glm::vec3(0.1f), 0.1, 10, 1.0f);
    Step(0.025, 0.025);
    EXPECT_GT(t->localScale().x, 1.5f);   // swung out
    Step(0.1, 0.1);
    // Compared exactly: the end has to restore the start value itself, as a computed offset could
    // leave a rounding error that builds up over repeated punches.
    EXPECT_EQ(t->localScale(), glm::vec3(1.5f));

    t->SetLocalPosition(glm::vec3(1, 2, 3));
    float farthest = 0;
    Tweens::PunchPosition(t, glm::vec3(0, 1, 0), 1.0, 10, 0.5f).OnUpdate([&] {
        farthest = std::max(farthest, std::abs(t->localPosition().y - 2.0f));
    });
    Run(1.0);
    // Run(1.0) may sum to just under the duration, so one more step makes sure the tween has
    // ended.
    Step(0.1, 0.1);
    EXPECT_EQ(t->localPosition(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(farthest, 1.0f, 0.15f);   // the first swing goes the whole way

    Tweens::ShakeScale(t, 1.1f, 0.25, 1, 0.0f, true);
    Step(0.1, 0.1);
    EXPECT_NE(t->localScale(), glm::vec3(1.5f));
    Step(0.2, 0.2);
    EXPECT_EQ(t->localScale(), glm::vec3(1.5f));

    glm::quat before = t->localRotation();
    Tweens::PunchRotation(t, glm::vec3(0, 0, 30), 0.3);
    Run(0.4);
    EXPECT_LT(QuatAngle(before, t->localRotation()), 1e-3f);
}

TEST_F(Tweening, DelayRelativeFromAndRotations) {
    GameObject* go = GameObject::Create("lid");
    Transform* t = go->transform();
    t->SetLocalPosition(glm::vec3(0, 0, 4));
    bool started = false;
    Tweens::LocalMoveZ(t, 2.0f, 1.0).SetRelative().SetDelay(0.5).SetEase(Ease::Linear).OnStart([&] { started = true; });
    Step(0.4, 0.4);
    EXPECT_FALSE(started);
    EXPECT_FLOAT_EQ(t->localPosition().z, 4.0f);
    // The total is 1.0 s; the 0.5 s delay takes 0.1 of this step and the rest moves the lid, 4 + 2
    // * 0.5 = 5.
    Step(0.6, 0.6);   // 0.5 s into the move
    EXPECT_TRUE(started);
    EXPECT_FLOAT_EQ(t->localPosition().z, 5.0f);
    Run(1.0);
    EXPECT_FLOAT_EQ(t->localPosition().z, 6.0f);

    // From: jumps to the given value now and plays back to the current one.
    t->SetLocalScale(glm::vec3(1.0f));
    Tweens::Scale(t, 0.0f, 1.0).From().SetEase(Ease::Linear);
    EXPECT_EQ(t->localScale(), glm::vec3(0.0f));
    Step(0.5, 0.5);
    EXPECT_FLOAT_EQ(t->localScale().x, 0.5f);
    Run(0.6);

    // Relative local rotation turns about the local X axis by exactly the offset.
    t->SetLocalRotation(EulerDegrees(glm::vec3(0, 90, 0)));
    glm::quat start = t->localRotation();
    Tweens::LocalRotate(t, glm::vec3(135, 0, 0), 0.25).SetRelative().SetEase(Ease::InOutElastic);
    Run(0.3);
    EXPECT_LT(QuatAngle(t->localRotation(), start * EulerDegrees(glm::vec3(135, 0, 0))), 0.01f);

    // Beyond 360: two whole turns pass through the half turn at the midpoint.
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    Tweens::LocalRotate(t, glm::vec3(0, 0, 720), 1.0, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    // A quarter of 720 is 180 degrees. 720 degrees ends in the starting orientation, so a blend
    // between the two end orientations would not move at all.
    Step(0.25, 0.25);
    EXPECT_LT(QuatAngle(t->localRotation(), EulerDegrees(glm::vec3(0, 0, 180))), 0.01f);
}

TEST_F(Tweening, PauseTogglePauseCompleteRestartAndRewind) {
    float v = 0;
    int completes = 0;
    TweenHandle h = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0)
                        .SetEase(Ease::Linear)
                        .SetAutoKill(false)
                        .OnComplete([&] { ++completes; });
    Step(0.25, 0.25);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    // Paused time is lost, not caught up: after the toggle the value goes on from 0.25.
    Step(0.5, 0.5);
    EXPECT_FLOAT_EQ(v, 0.25f);
    h.TogglePause();
    Step(0.25, 0.25);
    EXPECT_FLOAT_EQ(v, 0.5f);
    h.Complete();
    EXPECT_FLOAT_EQ(v, 1.0f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(h.IsActive());   // kept: auto-kill is off
    // Restart sets the start value at once and plays on; Rewind below does the same but leaves the
    // tween not playing.
    h.Restart();
    EXPECT_FLOAT_EQ(v, 0.0f);
    Step(0.5, 0.5);
    EXPECT_FLOAT_EQ(v, 0.5f);
    h.Rewind();
    EXPECT_FLOAT_EQ(v, 0.0f);
    EXPECT_FALSE(h.IsPlaying());
}

TEST_F(Tweening, CallbacksMayKillTweensWhileTheyRun) {
    float v = 0;
    TweenHandle victim = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0);
    // Declared before the assignment because the lambda captures it by reference to kill its own
    // tween.
    TweenHandle killer;
    killer = Tweens::DelayedCall(0.1, [&] {
        victim.Kill();
        // The tween is killed while its own callback is on the stack, and the lines after this
        // must still run.
        killer.Kill();
        TweenManager::Get().KillAll();
        Tweens::DelayedCall(0.1, [] {});   // a new tween made inside the pass waits for the next one
    });
    Step(0.2, 0.2);
    EXPECT_FALSE(victim.IsActive());
    // If the new tween were advanced in the same pass, the 0.2 s step would already have finished
    // its 0.1 s and the count would be 0.
    EXPECT_EQ(TweenManager::Get().ActiveCount(), 1u);
    Step(0.2, 0.2);
    EXPECT_EQ(TweenManager::Get().ActiveCount(), 0u);
}

TEST_F(Tweening, SequenceMisuseThrowsWithItsMessage) {
    float v = 0;
    TweenHandle running = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0);
    // Starts the first tween, which is what makes appending it an error.
    Step(0.1, 0.1);
    TweenHandle seq = Tweens::Sequence();
    EXPECT_THROW(seq.Append(running), std::logic_error);
    TweenHandle endless = Tweens::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0).SetLoops(-1);
    // An endless tween has no length, so nothing could be placed after it.
    EXPECT_THROW(seq.Append(endless), std::logic_error);
    // The receiver here is a plain tween, and only a sequence takes children.
    EXPECT_THROW(running.Append(Tweens::DelayedCall(1, [] {})), std::logic_error);
    // A dead handle adds nothing and does not throw.
    EXPECT_NO_THROW(seq.Append(TweenHandle()));
}
