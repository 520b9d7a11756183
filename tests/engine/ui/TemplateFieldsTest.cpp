/*
 * Parses JSON templates, copies them into a world and checks that the copies behave, that bad
 * fields are refused with a useful message, and that pooled objects come from a template too. A
 * parsed template stays the source: Instantiate or a pool's Spawn makes the live object from its
 * root, and the checks run on that copy. Messages sent by the copy's buttons and views end up in a
 * small recording behaviour, whose list of strings the first test compares.
 */
#include <string>
#include <vector>

#include "engine/pool/ObjectPools.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderers.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Template.h"
#include "engine/scene/TemplateFormat.h"
#include "engine/ui/View.h"
#include "UiFixture.h"

using namespace UiTest;

namespace {

// Keeps the messages in order of arrival, so a test can check both which calls came and in what
// sequence.
class UiTestReceiver : public Behaviour {
public:
    std::vector<std::string> got;
    bool OnMessage(const std::string& name, const std::any& arg) override {
        // The type is tested before the cast because any_cast throws on a mismatch. A true
        // argument to "Toggle_Market" is stored as "Toggle_Market true"; an empty argument or one
        // of another type leaves the bare name.
        std::string a = arg.type() == typeid(bool) ? (std::any_cast<bool>(arg) ? " true" : " false") : "";
        got.push_back(name + a);
        return true;
    }
};
// The string is the "type" that kScreen gives for the manager's component, so the two must stay
// the same.
EVADE_REGISTER_COMPONENT(UiTestReceiver, "UiTestReceiver")

// The manager sits beside the view: a hidden view's own children hear nothing.
const char* kScreen = R"({
  "name": "Screens",
  "components": [ { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] } ],
  "children": [
    { "name": "UIManager", "id": "manager", "components": [ { "type": "UiTestReceiver" } ] },
    { "name": "View_NewHat",
      "components": [
        { "type": "RectTransform", "sizeDelta": [800, 600] },
        { "type": "View", "hideTransition": { "duration": 0.5, "ease": "InBack", "scaleFrom": 1.0 },
          "onHideFinished": [ { "target": "manager", "message": "Event_HatUnlock_Hide_Finished" } ] },
        { "type": "Image", "color": "#336699", "imageType": "Filled", "fillMethod": "Radial360", "fillAmount": 0.5 }
      ],
      "children": [
        { "name": "Button_TakeIt",
          "components": [
            { "type": "RectTransform", "anchoredPosition": [0, -200], "sizeDelta": [300, 120] },
            { "type": "Image" },
            { "type": "Button", "colors": { "disabledColor": [0.5, 0.5, 0.5, 1] },
              "onClick": [ { "target": "manager", "message": "NewHat_TakeIt" },
                           { "target": "manager", "message": "Toggle_Market", "argument": true } ] }
          ],
          "children": [
            { "name": "Text", "components": [
                { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
                { "type": "Label", "text": "<b>TAKE IT</b>", "fontSize": 48, "alignment": "MiddleCenter" } ] }
          ] }
      ] }
  ]
})";

} // namespace

using TemplateFields = UiFixture;

TEST_F(TemplateFields, AScreenFromATemplateWorksLikeOneBuiltInCode) {
    std::string error;
    auto t = Template::Parse(kScreen, "test/View_NewHat.json", &error);
    ASSERT_TRUE(t) << error;
    GameObject* canvas = MakeCanvas();
    GameObject* screen = Instantiate(t->Root(), canvas->transform());
    ASSERT_TRUE(screen);
    // Looked up under the copied screen, so a call still bound to the template's manager would
    // leave this list empty.
    auto* receiver = screen->GetComponentInChildren<UiTestReceiver>();
    ASSERT_TRUE(receiver);
    auto* button = screen->GetComponentInChildren<Button>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->colors.disabledColor, Color(0.5f, 0.5f, 0.5f, 1));

    // The bound calls were moved to the copy's manager, not the template's.
    Tap(Centre(button));
    // The first call has no "argument" and is recorded by name alone; the second carries a JSON
    // true, which must arrive as a C++ bool to get its suffix. The order is that of the "onClick"
    // array.
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"NewHat_TakeIt", "Toggle_Market true"}));
    auto* label = screen->GetComponentInChildren<Label>();
    // The bold tags in the template's text are markup and must not appear in the plain text.
    EXPECT_EQ(label->PlainText(), "TAKE IT");
    EXPECT_FLOAT_EQ(label->rectTransform()->Size().x, 300.0f);   // stretched over the button

    View* view = screen->GetComponentInChildren<View>();
    EXPECT_DOUBLE_EQ(view->hideTransition.duration, 0.5);
    view->Hide();
    // The hide lasts 0.5 s. After 27 steps of 1/60 s (0.45 s) only the two messages from the tap
    // are there; 6 more steps reach 0.55 s and the finishing message has come.
    RealSeconds(0.45);
    EXPECT_EQ(receiver->got.size(), 2u);
    RealSeconds(0.1);
    EXPECT_EQ(receiver->got.back(), "Event_HatUnlock_Hide_Finished");

    // What is written back out reads the same.
    OrderedJson dumped = ToJson(*button);
    // Index 1 is the call with an argument, so this covers the message name, the array order and
    // the bool together.
    EXPECT_EQ(dumped["onClick"][1]["message"], "Toggle_Market");
    EXPECT_EQ(dumped["onClick"][1]["argument"], true);
}

// Each case must fail to parse, and its error must hold both the file name given to Parse and the
// expected text.
TEST_F(TemplateFields, BadFieldsNameTheFileAndPath) {
    struct Case {
        const char* component;
        const char* message;
    };
    // Cases that expect a path start it with /components/0 because the component under test is the
    // only one in its object. The first two check the wording instead: an id that nothing has, and
    // a call without a target. In the third a null target gets past that check, so the complaint
    // is about the extra key.
    const Case cases[] = {
        {R"({ "type": "Button", "onClick": [ { "target": "nobody", "message": "X" } ] })", "no object or component has the id \"nobody\""},
        {R"({ "type": "Button", "onClick": [ { "message": "X" } ] })", "a call needs a \"target\" and a \"message\""},
        {R"({ "type": "Button", "onClick": [ { "target": null, "message": "X", "when": 1 } ] })", "/components/0/onClick/0/when: unknown key"},
        {R"({ "type": "View", "showTransition": { "ease": "OutWobble" } })", "/components/0/showTransition/ease: expected one of"},
        {R"({ "type": "Image", "imageType": "Round" })", "/components/0/imageType: expected one of"},
        {R"({ "type": "MeshRenderer", "material": { "colour": "#FF0000" } })", "/components/0/material/colour: unknown key"},
    };
    for (const Case& c : cases) {
        // Adds the component's JSON to a failure message, since the cases all share the same
        // expectations.
        SCOPED_TRACE(c.component);
        std::string error;
        // The std::string comes first so that + joins strings; two plain character pointers could
        // not be added.
        auto t = Template::Parse(std::string(R"({ "name": "X", "components": [ )") + c.component + " ] }", "test/X.json", &error);
        EXPECT_FALSE(t);
        EXPECT_NE(error.find("test/X.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST_F(TemplateFields, PooledEffectsAreCopiesOfTheirTemplate) {
    std::string error;
    auto t = Template::Parse(R"({
      "name": "MuzzleFlash",
      "components": [
        { "type": "ParticleSystem", "preset": "MuzzleFlash" },
        { "type": "MeshRenderer", "mesh": "Sphere", "material": { "color": "#FFCC66", "unlit": true }, "meshScale": [0.2, 0.2, 0.2] }
      ]
    })", "test/MuzzleFlash.json", &error);
    ASSERT_TRUE(t) << error;
    ObjectPools& pools = ObjectPools::Get();
    // The pools outlive a test and the fixture's reset does not touch them, so objects kept from
    // earlier tests are dropped before the first spawn.
    pools.Forget();
    pools.SetInstantiator({});   // the real copy: Instantiate
    GameObject* a = pools.Spawn(t->Root(), glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(a);
    auto* ps = a->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_GT(ps->particleCount(), 0);   // the preset's burst went out as it spawned
    EXPECT_TRUE(a->GetComponent<MeshRenderer>()->material.unlit);
    EXPECT_EQ(a->GetComponent<MeshRenderer>()->mesh, PrimitiveType::Sphere);
    pools.Despawn(a);
    // The same pointer must come back: a despawned object is used again for the same template root
    // instead of a second copy being made.
    EXPECT_EQ(pools.Spawn(t->Root()), a);
    // Leaves no pooled object behind for later tests, and does so while the template that keys the
    // pool is still alive.
    pools.Forget();
}
