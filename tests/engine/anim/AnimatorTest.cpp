/*
 * Checks the animator against a tiny clip bank and controller whose results can be worked out by
 * hand. The fixture writes both into a temporary content folder, and Make builds a character with
 * one arm bone, an event recorder and the animator. Most tests then step time in chosen amounts
 * and compare states, bone turns, event times or root movement with exact sums. Two tests write
 * assets of their own, one for an additive layer and one for files that must be refused. The
 * numbers in the two JSON texts are therefore part of the tests, and changing one shifts the
 * expected values.
 */
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "engine/anim/AnimTestContent.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"

using namespace Engine;

namespace {

// A key without a pose means the rest pose, so Wave rises from rest to 90 degrees at 1 s and is
// back at rest at 2 s. Raise holds the 90 degrees throughout. Walk carries the root 2 units along
// Z in each one-second loop.
constexpr const char* kBank = R"({
  "poses": { "Up": { "Arm": [0, 0, 90] } },
  "clips": {
    "Idle":  { "length": 1, "loop": true, "keys": [ {"t": 0} ] },
    "Wave":  { "length": 2, "keys": [ {"t": 0}, {"t": 1, "pose": "Up"}, {"t": 2} ],
               "events": [ {"t": 0.5, "name": "Shot"}, {"t": 1.5, "name": "Release", "string": "knife", "float": 2} ] },
    "Walk":  { "length": 1, "loop": true, "interpolation": "linear", "keys": [ {"t": 0} ],
               "root": [ {"t": 0, "p": [0, 0, 0]}, {"t": 1, "p": [0, 0, 2]} ],
               "events": [ {"t": 0, "name": "Step"} ] },
    "Raise": { "length": 1, "loop": true, "keys": [ {"t": 0, "pose": "Up"} ] }
  }
})";

constexpr const char* kController = R"({
  "clips": ["Test/Clips"],
  "fade": 0.2,
  "parameters": { "Busy": "Bool" },
  "layers": [
    { "name": "Base", "default": "Idle",
      "states": [
        { "name": "Idle", "clip": "Idle", "triggers": ["Idle"] },
        { "name": "Wave", "clip": "Wave", "triggers": ["Wave"], "then": "Idle" },
        { "name": "Walk", "clip": "Walk", "triggers": ["Walk"] },
        { "name": "Busy", "clip": "Idle" } ],
      "transitions": [
        { "from": "Idle", "to": "Busy", "when": ["Busy"] },
        { "from": "Busy", "to": "Idle", "when": ["!Busy"], "fade": 0 } ] },
    { "name": "Upper", "weight": 0, "mask": ["Arm"], "states": [ { "name": "Raise", "clip": "Raise" } ] }
  ]
})";

// Records the animation events that reach the animator's object.
class EventProbe : public Behaviour {
public:
    // The time is the probe's own clock when the message came, not a time carried by the event.
    struct Seen {
        std::string name;
        double at;
        AnimationEvent event;
    };
    std::vector<Seen> seen;
    // Nothing advances this clock by itself. A test that cares about times must set it before each
    // step.
    double now = 0;
    bool OnMessage(const std::string& name, const std::any& arg) override {
        // The pointer form of any_cast gives null for another payload type instead of throwing.
        // Such a message is still recorded, with a default event in place of the payload.
        const auto* ev = std::any_cast<AnimationEvent>(&arg);
        seen.push_back({name, now, ev ? *ev : AnimationEvent{}});
        return true;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& s : seen) n += s.name == name;
        return n;
    }
    // The result points into the vector, so it is good only until another message is recorded and
    // the vector grows.
    const Seen* First(const std::string& name) const {
        for (const auto& s : seen)
            if (s.name == name) return &s;
        return nullptr;
    }
};

class AnimatorTest : public ::testing::Test {
protected:
    // As a member, the folder exists before SetUp writes to it and goes only after TearDown, so
    // the world is emptied while its assets' folder is still in place.
    Testing::AnimTestContent content;
    void SetUp() override {
        World::Get().Reset();
        content.Write("Test/Clips", kBank);
        content.Write("Test/Controller", kController);
    }
    void TearDown() override { World::Get().Reset(); }

    struct Rig {
        GameObject* go;
        Transform* arm;
        Animator* animator;
        EventProbe* probe;
    };
    // The child must be called "Arm", the name used by the pose in the bank and by the Upper
    // layer's mask.
    Rig Make(const std::string& name = "Character") {
        Rig r;
        r.go = GameObject::Create(name);
        r.arm = GameObject::Create("Arm", r.go->transform())->transform();
        r.arm->SetLocalPosition({0.2f, 1.4f, 0});
        r.arm->SetLocalEulerAngles({0, 30, 0});   // a rest pose that is not the identity
        r.probe = r.go->AddComponent<EventProbe>();
        // The animator comes last, once the arm has its rest turn and the probe is there to
        // receive events.
        r.animator = r.go->AddComponent<Animator>("Test/Controller");
        return r;
    }
};

std::string State(const Animator* a, int layer = 0) { return a->GetCurrentAnimatorStateInfo(layer).name; }

} // namespace

TEST_F(AnimatorTest, TriggersBoolsExitTimesAndCrossFades) {
    Rig r = Make();
    Animator* a = r.animator;
    ASSERT_NE(a->controller(), nullptr);
    a->Advance(0.1);
    EXPECT_EQ(State(a), "Idle");

    a->SetTrigger("Wave");
    a->Advance(0.05);
    EXPECT_EQ(State(a), "Wave");
    EXPECT_FALSE(a->IsTriggerSet("Wave")) << "a transition uses its trigger up";
    EXPECT_TRUE(a->IsInTransition(0));
    // The step that takes the transition adds nothing to the fade. Counting from there, 0.19 s is
    // still inside the 0.2 s, and the next 0.02 s brings it to 0.21 s and ends it.
    a->Advance(0.19);
    EXPECT_TRUE(a->IsInTransition(0)) << "the 0.2 s cross-fade is not over yet";
    a->Advance(0.02);
    EXPECT_FALSE(a->IsInTransition(0));

    // "then": back to Idle once the clip has played through (2 s).
    a->Advance(1.7);
    // Wave has now played 0.19 + 0.02 + 1.7 = 1.91 s of its 2 s. The next 0.1 s makes 2.01 s and
    // sends it on to Idle.
    EXPECT_EQ(State(a), "Wave");
    a->Advance(0.1);
    EXPECT_EQ(State(a), "Idle");

    // Asking for the state already playing spends the trigger without a restart.
    a->Advance(0.5);
    // The half second just before outlasts the 0.2 s fade from Wave, so a fade seen after this
    // trigger could only be a restart of Idle.
    a->SetTrigger("Idle");
    a->Advance(0.01);
    EXPECT_FALSE(a->IsTriggerSet("Idle"));
    EXPECT_FALSE(a->IsInTransition(0));

    // A reset trigger never fires.
    a->SetTrigger("Wave");
    a->ResetTrigger("Wave");
    a->Advance(0.1);
    EXPECT_EQ(State(a), "Idle");

    a->SetBool("Busy", true);
    a->Advance(0.1);
    EXPECT_EQ(State(a), "Busy");
    // This finishes the 0.2 s fade into Busy, so the check for an instant return is not confused
    // by a fade still running from before.
    a->Advance(0.3);
    a->SetBool("Busy", false);
    a->Advance(0.01);
    EXPECT_EQ(State(a), "Idle");
    EXPECT_FALSE(a->IsInTransition(0)) << "this transition has no cross-fade";

    // Names the controller lacks: one warning each, then silence, and nothing changes.
    LogCapture log;
    // Each wrong call is made twice, because the counts below check for exactly one warning and
    // not merely for a warning.
    a->SetTrigger("Jump");
    a->SetTrigger("Jump");
    a->Play("Nowhere");
    a->Play("Nowhere");
    a->SetBool("Wave", true);   // a trigger, not a bool
    a->Advance(0.1);
    EXPECT_EQ(log.Count("has no trigger 'Jump'"), 1u);
    EXPECT_EQ(log.Count("has no state 'Nowhere'"), 1u);
    EXPECT_EQ(log.Count("'Wave' in Test/Controller.json is a Trigger, not a bool"), 1u);
    EXPECT_EQ(State(a), "Idle");
}

TEST_F(AnimatorTest, PoseIsRelativeToRestAndLayersBlendByWeight) {
    Rig r = Make();
    Animator* a = r.animator;
    const glm::quat rest = r.arm->localRotation();
    a->Advance(0.01);
    EXPECT_LT(QuatAngle(r.arm->localRotation(), rest), 0.01f) << "Idle leaves the arm at rest";

    a->SetLayerWeight(1, 0.5f);
    a->Advance(0.01);
    // Raise turns the arm 90 degrees from rest, so a weight of 0.5 gives 45. The turn is applied
    // after the rest turn, hence rest on the left of the product.
    EXPECT_LT(QuatAngle(r.arm->localRotation(), rest * EulerDegrees({0, 0, 45})), 0.05f);
    a->SetLayerWeight(1, 1.0f);
    a->Advance(0.01);
    EXPECT_LT(QuatAngle(r.arm->localRotation(), rest * EulerDegrees({0, 0, 90})), 0.05f);

    // Half-way through Wave's rise on the base layer, with the upper layer off.
    a->SetLayerWeight(1, 0.0f);
    a->Play("Wave", 0, 0.25f);   // 0.5 s into a 2 s clip: half-way from rest to Up, smoothed
    // A step of zero length applies the pose for the time just set without moving past it.
    // Half-way is also where a symmetric smoothing curve meets the straight line, so 45 degrees
    // holds exactly.
    a->Advance(0.0);
    EXPECT_LT(QuatAngle(r.arm->localRotation(), rest * EulerDegrees({0, 0, 45})), 0.05f);
    EXPECT_EQ(r.arm->localPosition(), glm::vec3(0.2f, 1.4f, 0)) << "no position track: the position is left alone";

    // Rebind returns to the rest pose and the default state.
    a->Rebind();
    // There is no Advance in between: Rebind itself must put the bone back.
    EXPECT_LT(QuatAngle(r.arm->localRotation(), rest), 0.01f);
    EXPECT_EQ(State(a), "Idle");
}

TEST_F(AnimatorTest, EventsFireAtTheirClipTimesUnderSpeedOneTenth) {
    Rig r = Make();
    Animator* a = r.animator;
    a->speed = 0.1f;
    a->SetTrigger("Wave");
    const double dt = 1.0 / 60.0;
    // The trigger is taken in this step, and clip time starts after it. The clock below begins at
    // zero for the same reason.
    a->Advance(dt);   // enters Wave at its start
    double t = 0;
    // 1500 steps make 25 s of game time, or 2.5 s of clip time. That runs past Wave's 2 s end, so
    // the counts of one also show that no event repeats once the clip is over.
    for (int i = 0; i < 60 * 25; ++i) {
        t += dt;
        // The clock is set to the end of the step before the step runs, so an event is stamped at
        // most one step late. That is the dt in the tolerances; the 1e-9 covers rounding in the
        // sum.
        r.probe->now = t;
        a->Advance(dt);
    }
    const auto* shot = r.probe->First("Shot");
    const auto* release = r.probe->First("Release");
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(release, nullptr);
    // Clip times 0.5 s and 1.5 s at a tenth of the speed: 5 s and 15 s of game time.
    EXPECT_NEAR(shot->at, 5.0, dt + 1e-9);
    EXPECT_NEAR(release->at, 15.0, dt + 1e-9);
    EXPECT_EQ(r.probe->Count("Shot"), 1);
    EXPECT_EQ(r.probe->Count("Release"), 1);
    EXPECT_EQ(release->event.stringParameter, "knife");
    EXPECT_EQ(release->event.floatParameter, 2.0f);
}

TEST_F(AnimatorTest, UpdateModesUnderTimeScaleZero) {
    Rig normal = Make("Normal"), unscaled = Make("Unscaled"), physics = Make("Physics");
    unscaled.animator->updateMode = AnimatorUpdateMode::UnscaledTime;
    physics.animator->updateMode = AnimatorUpdateMode::AnimatePhysics;
    // All three start the same clip at the same point, so any difference afterwards comes from the
    // update mode.
    for (Rig* r : {&normal, &unscaled, &physics}) r->animator->Play("Wave");

    // Game time stands still (scale 0) while real time runs at 60 frames a second.
    auto& sys = AnimationSystem::Get();
    // Forty frames are 0.67 s of real time, past the event at 0.5 s and well short of the one at
    // 1.5 s.
    for (int i = 0; i < 40; ++i) sys.Update(0.0, 1.0 / 60.0);
    EXPECT_EQ(unscaled.probe->Count("Shot"), 1) << "real time reached the 0.5 s event";
    EXPECT_EQ(normal.probe->Count("Shot"), 0);
    EXPECT_EQ(normal.animator->playbackTime(), 0.0);
    EXPECT_EQ(physics.animator->playbackTime(), 0.0) << "physics mode waits for fixed steps";

    // Thirty fixed steps of 0.02 s make 0.6 s, again just past the first event. The normal
    // animator must ignore them, as the check below confirms.
    for (int i = 0; i < 30; ++i) sys.FixedStep(0.02);
    EXPECT_EQ(physics.probe->Count("Shot"), 1);
    EXPECT_EQ(normal.probe->Count("Shot"), 0);

    // A disabled animator does not advance.
    unscaled.animator->SetEnabled(false);
    // The time is kept rather than compared with zero, because this animator has already been
    // playing.
    const double before = unscaled.animator->playbackTime();
    sys.Update(0.0, 0.5);
    EXPECT_EQ(unscaled.animator->playbackTime(), before);
}

TEST_F(AnimatorTest, RootMotionMovesTheObjectByTheClipTranslation) {
    Rig moving = Make("Moving"), still = Make("Still");
    // A quarter turn about Y takes the clip's forward Z onto the world's X, so the test also shows
    // that root motion follows the object's facing.
    moving.go->transform()->SetEulerAngles({0, 90, 0});   // facing +X
    moving.animator->applyRootMotion = true;
    for (Rig* r : {&moving, &still}) {
        r->animator->Play("Walk");
        for (int i = 0; i < 150; ++i) r->animator->Advance(0.01);   // 1.5 s: one and a half loops
    }
    const glm::vec3 p = moving.go->transform()->position();
    // One and a half loops at 2 units each make 3. If the jump back at the loop's end were taken
    // as movement, the first loop's distance would be lost.
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);
    EXPECT_NEAR(p.z, 0.0f, 1e-3f);
    EXPECT_EQ(still.go->transform()->position(), glm::vec3(0));
    // The delta belongs to the last step alone: 0.01 s at 2 units a second is 0.02.
    EXPECT_NEAR(glm::length(still.animator->deltaPosition()), 0.02f, 1e-4f) << "measured even when not applied";
    // The event sits at clip time 0, so it fires once at the start and once when the clip wraps at
    // 1 s. The half loop left over adds none.
    EXPECT_EQ(moving.probe->Count("Step"), 2) << "a looping clip fires its events every loop";
}

// An additive layer turns the bone by its clip on top of the layers below, by
// its weight, where an override layer would replace them; a state without a
// clip adds nothing.
TEST_F(AnimatorTest, AnAdditiveLayerAddsItsTurnOnTopOfTheLayersBelow) {
    // Both layers use Raise, so the base alone gives 90 degrees and the Jolt state can add another
    // 90. The zero fade brings Jolt in at once, which lets a single step show the full sum.
    content.Write("Test/Additive", R"({
      "clips": ["Test/Clips"],
      "layers": [
        { "name": "Base", "default": "Raise", "states": [ { "name": "Raise", "clip": "Raise" } ] },
        { "name": "Jolt", "weight": 1, "blending": "additive", "mask": ["Arm"], "default": "Still",
          "states": [ { "name": "Still" }, { "name": "Jolt", "clip": "Raise", "triggers": ["Jolt"], "fade": 0 } ] } ]
    })");
    GameObject* go = GameObject::Create("Character");
    Transform* arm = GameObject::Create("Arm", go->transform())->transform();
    arm->SetLocalEulerAngles({0, 30, 0});
    const glm::quat rest = arm->localRotation();
    auto* a = go->AddComponent<Animator>("Test/Additive");
    ASSERT_NE(a->controller(), nullptr);
    a->Advance(0.01);
    EXPECT_LT(QuatAngle(arm->localRotation(), rest * EulerDegrees({0, 0, 90})), 0.05f) << "the still state adds nothing";
    a->SetTrigger("Jolt");
    a->Advance(0.01);
    // An override layer at full weight would leave 90 here, so 180 tells the two kinds of blending
    // apart.
    EXPECT_LT(QuatAngle(arm->localRotation(), rest * EulerDegrees({0, 0, 180})), 0.05f) << "90 on top of 90";
    a->SetLayerWeight(1, 0.5f);
    a->Advance(0.01);
    // Only the added turn is scaled: 90 + 0.5 x 90 = 135.
    EXPECT_LT(QuatAngle(arm->localRotation(), rest * EulerDegrees({0, 0, 135})), 0.05f) << "half of it at half weight";
}

TEST_F(AnimatorTest, MalformedAssetsAreRejectedWithFileAndPath) {
    struct Case {
        const char* name;
        const char* file;      // written as Test/Case
        const char* text;
        const char* expected;  // fragment of the error
    };
    // Each expected text gives the file, then the path to the faulty member with array positions
    // counted from 0, so "/layers/0/states/1/clip" is the second state of the first layer.
    const Case cases[] = {
        {"unknown clip", "Test/Case",
         R"({"clips": ["Test/Clips"], "layers": [{"name": "B", "states": [{"name": "I", "clip": "Idle"}, {"name": "X", "clip": "Nope"}]}]})",
         "Test/Case.json: /layers/0/states/1/clip: no clip \"Nope\""},
        {"unknown parameter in a condition", "Test/Case",
         R"({"clips": ["Test/Clips"], "layers": [{"name": "B", "states": [{"name": "I"}], "transitions": [{"from": "I", "to": "I", "when": ["Go"]}]}]})",
         "Test/Case.json: /layers/0/transitions/0/when/0: unknown parameter \"Go\""},
        {"typo in a member", "Test/Case",
         R"({"layers": [{"name": "B", "states": [{"name": "I", "sped": 2}]}]})",
         "Test/Case.json: /layers/0/states/0/sped: unknown member"},
        {"unknown blending", "Test/Case",
         R"({"layers": [{"name": "B", "states": [{"name": "I"}]}, {"name": "U", "blending": "multiply", "states": [{"name": "I"}]}]})",
         "Test/Case.json: /layers/1/blending: expected \"override\" or \"additive\""},
        {"not JSON", "Test/Case", "{ \"layers\": [ ", "Test/Case.json: not valid JSON"},
        {"clip keys out of order", "Test/Bank",
         R"({"clips": {"A": {"length": 1, "keys": [{"t": 0.5}, {"t": 0.2}]}}})",
         "Test/Bank.json: /clips/A/keys/1/t: key times must increase"},
        {"bone the rig lacks", "Test/Bank",
         R"({"rig": "Rigs/Humanoid", "poses": {"P": {"LeftUperArm": [0, 0, 10]}}, "clips": {}})",
         "Test/Bank.json: /poses/P/LeftUperArm: \"LeftUperArm\" is not a bone of the humanoid rig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case also clears the caches. The cases reuse the name Test/Case,
        // and without this a later one could be given what an earlier one had loaded.
        Testing::AnimTestContent fresh;
        fresh.Write("Test/Clips", kBank);
        fresh.Write(c.file, c.text);
        // A faulty bank is reached only through a controller that lists it. This controller is
        // sound in itself, so the error has to come from the bank and still leave the animator
        // without a controller.
        if (std::string(c.file) == "Test/Bank")
            fresh.Write("Test/Case", R"({"clips": ["Test/Bank"], "layers": [{"name": "B", "states": [{"name": "I"}]}]})");
        LogCapture log;
        GameObject* go = GameObject::Create("Broken");
        auto* a = go->AddComponent<Animator>("Test/Case");
        EXPECT_EQ(a->controller(), nullptr);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.expected)) << (log.Lines().empty() ? "" : log.Lines().back().text);
        a->SetTrigger("Anything");   // harmless without a controller
        a->Advance(0.1);
    }
    // The last case's folder is gone and the fixture's own is in force again. It holds no
    // Test/Missing, so this covers an absent file as opposed to a malformed one.
    LogCapture log;
    GameObject::Create("Missing")->AddComponent<Animator>("Test/Missing");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Test/Missing.json: file not found"));
}
