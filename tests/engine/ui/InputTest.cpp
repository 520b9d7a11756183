/*
 * Drives interface controls through direct Press calls and through simulated fingers, then checks
 * the callbacks, logged refusals and resulting layout. Finger tests report down, move and up to
 * the shared UISystem in screen pixels, while rectangles are built in canvas units, two to a pixel
 * at the fixture's starting screen size. UISystem picks the control under the finger, and the
 * control then informs its listeners or sends a named message to a GameObject. Input enabling is
 * global state, so a test that switches it off has to restore it or reset before going on.
 */
#include <functional>
#include <string>

#include "engine/platform/Log.h"
#include "engine/ui/ScreenPager.h"
#include "UiFixture.h"

using namespace UiTest;

using Input = UiFixture;

// Walks a table of obstacles, each applied to a freshly built button, and expects Press to return
// false, fire no listener and log the exact reason. The closing part presses an unobstructed
// button, which shows that the refusals come from the obstacles and not from the setup.
TEST_F(Input, PressIsRefusedWithTheReasonWhenAFingerCouldNotPressEither) {
    struct Case {
        const char* name;
        // Puts exactly one obstacle in the way, on the button or on the panel above it, after both
        // have been built.
        std::function<void(Button*, GameObject* panel)> setup;
        // The tail of the log line, compared word for word; the object names quoted in it must
        // match the names used in the loop.
        const char* reason;
    };
    const Case cases[] = {
        {"inactive ancestor", [](Button*, GameObject* panel) { panel->SetActive(false); }, "its ancestor 'Panel' is inactive"},
        {"inactive itself", [](Button* b, GameObject*) { b->gameObject()->SetActive(false); }, "it is inactive"},
        {"not interactable", [](Button* b, GameObject*) { b->interactable = false; }, "it is not interactable"},
        {"disabled", [](Button* b, GameObject*) { b->SetEnabled(false); }, "it is disabled"},
        {"non-interactable group",
         [](Button*, GameObject* panel) { panel->AddComponent<CanvasGroup>()->interactable = false; },
         "the canvas group on 'Panel' is not interactable"},
        {"group lets fingers through",
         [](Button*, GameObject* panel) { panel->AddComponent<CanvasGroup>()->blocksRaycasts = false; },
         "the canvas group on 'Panel' lets fingers pass through"},
        {"input off", [](Button*, GameObject*) { UISystem::Get().SetInputEnabled(false); }, "interface input is switched off"},
        {"no canvas", [](Button* b, GameObject*) { b->transform()->SetParent(nullptr); }, "it is on no canvas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a clean world: the "input off" case changes a global switch that would
        // otherwise carry over into later cases and into the final successful press.
        ResetAll();
        GameObject* canvas = MakeCanvas();
        GameObject* panel = MakeRect("Panel", canvas, {800, 800})->gameObject();
        Button* b = MakeButton("Claim", panel);
        int clicks = 0;
        b->onClick.AddListener([&] { ++clicks; });
        c.setup(b, panel);
        // Capturing starts after the setup, so the lines searched come from the press and not from
        // building or altering the scene.
        LogCapture log;
        EXPECT_FALSE(b->Press());
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(log.Contains(LogLevel::Info, std::string("Button 'Claim': press refused: ") + c.reason))
            << (log.Lines().empty() ? "" : log.Lines().back().text);
    }

    // And when nothing stands in the way a press fires every listener once.
    ResetAll();
    GameObject* canvas = MakeCanvas();
    Button* b = MakeButton("Claim", canvas);
    int first = 0, second = 0;
    b->onClick.AddListener([&] { ++first; });
    // The returned id is the handle for removing this listener later. Two presses with a removal
    // in between give first = 2 and second = 1.
    int id = b->onClick.AddListener([&] { ++second; });
    EXPECT_TRUE(b->Press());
    b->onClick.RemoveListener(id);
    EXPECT_TRUE(b->Press());
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 1);
}

// Covers who receives a tap where buttons overlap, and what cancels a click between down and up.
// The counters run through the whole test, so a later expectation such as u == 1 also proves that
// nothing was added since the earlier tap.
TEST_F(Input, FingersClickTheTopmostButtonOnlyWhenDownAndUpOnIt) {
    GameObject* back = MakeCanvas("Back", 0);
    GameObject* front = MakeCanvas("Front", 5);
    Button* under = MakeButton("Under", back);
    // 100 canvas units are 50 pixels, so this button reaches 25 pixels either side of its centre.
    // The taps 40 pixels to the right therefore miss it and find only the button on the lower
    // canvas.
    Button* over = MakeButton("Over", front, {0, 0}, {100, 50});
    Button* side = MakeButton("Side", back, {300, 0});
    int u = 0, o = 0, s = 0;
    under->onClick.AddListener([&] { ++u; });
    over->onClick.AddListener([&] { ++o; });
    side->onClick.AddListener([&] { ++s; });

    Tap(Centre(over));                       // both cover the centre: the higher canvas wins
    EXPECT_EQ(o, 1);
    EXPECT_EQ(u, 0);
    Tap(Centre(under) + glm::vec2(40, 0));   // only the lower one is there
    EXPECT_EQ(u, 1);

    // Down on one button, up on another: no click.
    UISystem::Get().PointerDown(0, Centre(side));
    UISystem::Get().PointerMove(0, Centre(under) + glm::vec2(40, 0));
    UISystem::Get().PointerUp(0, Centre(under) + glm::vec2(40, 0));
    EXPECT_EQ(s, 0);
    EXPECT_EQ(u, 1);

    // A finger that goes down while input is on and comes up after it was
    // switched off does not click.
    UISystem::Get().PointerDown(0, Centre(side));
    // Switching off between down and up shows that input is checked again at release; the full tap
    // that follows covers a finger that starts while input is already off.
    UISystem::Get().SetInputEnabled(false);
    UISystem::Get().PointerUp(0, Centre(side));
    Tap(Centre(side));
    EXPECT_EQ(s, 0);
    // Input must be back on here, so that the next refusal is caused by the button alone.
    UISystem::Get().SetInputEnabled(true);

    // A non-interactable button refuses the finger the same way, and says why.
    side->interactable = false;
    LogCapture log;
    Tap(Centre(side));
    EXPECT_EQ(s, 0);
    EXPECT_TRUE(log.Contains("Button 'Side': press refused: it is not interactable"));
}

// Uses an image button, a label and an image in a group that lets fingers through, spaced 400
// canvas units (200 pixels) apart so that each probe meets one of them at most.
TEST_F(Input, OverTheInterfaceMeansOverAGraphicThatCatchesFingers) {
    GameObject* canvas = MakeCanvas();
    Button* b = MakeButton("Button", canvas);
    RectTransform* text = MakeRect("Text", canvas, {300, 80}, {0, 400});
    text->gameObject()->AddComponent<Label>()->text = "+30";
    GameObject* ghost = MakeRect("Ghost", canvas, {300, 80}, {0, -400})->gameObject();
    ghost->AddComponent<Image>();
    ghost->AddComponent<CanvasGroup>()->blocksRaycasts = false;

    UISystem& ui = UISystem::Get();
    EXPECT_TRUE(ui.IsPointerOverUI(Centre(b)));
    EXPECT_FALSE(ui.IsPointerOverUI(Centre(b) + glm::vec2(200, 0)));
    EXPECT_FALSE(ui.IsPointerOverUI(Centre(text)));    // labels let taps through
    EXPECT_FALSE(ui.IsPointerOverUI(Centre(ghost->GetComponent<Image>())));

    ui.PointerDown(3, Centre(b));
    EXPECT_TRUE(ui.IsFingerOverUI(3));
    // The answer follows the finger's latest reported position, not where it went down: near the
    // screen corner, finger 3 no longer counts as over the button.
    ui.PointerMove(3, {5, 5});
    EXPECT_FALSE(ui.IsFingerOverUI(3));
    EXPECT_FALSE(ui.IsFingerOverUI(7));   // never seen
    b->gameObject()->SetActive(false);
    EXPECT_FALSE(ui.IsPointerOverUI(Centre(text) + glm::vec2(0, -400)));
}

// The toggle is changed once by a finger and once by Press, and both routes must raise the same
// event. The slider is first set from code and then dragged.
TEST_F(Input, TogglesAndSliders) {
    GameObject* canvas = MakeCanvas();
    RectTransform* tr = MakeRect("Sound", canvas, {100, 100}, {-300, 0});
    tr->gameObject()->AddComponent<Image>();
    Toggle* toggle = tr->gameObject()->AddComponent<Toggle>();
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    // Its on look: a pill with a knob drawn on it, both coming and going with the switch.
    RectTransform* on = MakeRect("On", tr->gameObject(), {100, 100});
    Image* pill = on->gameObject()->AddComponent<Image>();
    Image* knob = MakeRect("Knob", on->gameObject(), {40, 40})->gameObject()->AddComponent<Image>();
    // Only the pill is assigned; the knob is its child and has to be shown and hidden along with
    // it.
    toggle->graphic = Ref<Graphic>(pill);
    Tap(Centre(toggle));
    EXPECT_TRUE(pill->enabled() && knob->enabled());
    EXPECT_TRUE(toggle->Press());
    // The switch starts off, so the tap reports true and the press reports false.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_FALSE(pill->enabled() || knob->enabled()) << "an off switch shows no on knob";

    // A slider 400 units wide; the fill stretches to the value.
    RectTransform* sr = MakeRect("Slider", canvas, {400, 40}, {0, -300});
    sr->gameObject()->AddComponent<Image>();
    RectTransform* fill = MakeRect("Fill", sr->gameObject(), {0, 0});
    Slider* slider = sr->gameObject()->AddComponent<Slider>();
    slider->fillRect = fill;
    slider->SetValue(1.7f);
    EXPECT_FLOAT_EQ(slider->value(), 1.0f);
    slider->SetValue(0.25f);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0.25f);
    // The fill has no size of its own, so its width comes purely from its anchors: 0.25 of the
    // slider's 400 units is 100.
    EXPECT_FLOAT_EQ(fill->Size().x, 100.0f);
    std::vector<float> values;
    // Added after the SetValue calls above, so the list holds only what the finger causes.
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    // Screen bounds are in pixels, as the pointer calls expect: 400 units give a width of 200, and
    // three quarters is 150 pixels from the left edge.
    UIRect b = sr->ScreenBounds();
    // The fill's parent is the slider: a finger at three quarters of it.
    UISystem::Get().PointerDown(0, {b.min.x + b.Size().x * 0.75f, b.Center().y});
    UISystem::Get().PointerMove(0, {b.min.x + b.Size().x * 0.5f, b.Center().y});
    UISystem::Get().PointerUp(0, {b.min.x + b.Size().x * 0.5f, b.Center().y});
    // Down and move each report a value; the release at the unchanged position adds none.
    ASSERT_EQ(values.size(), 2u);
    EXPECT_NEAR(values[0], 0.75f, 1e-4f);
    EXPECT_NEAR(values[1], 0.5f, 1e-4f);
    slider->wholeNumbers = true;
    // The range has to be widened before 3.4 is set, otherwise the value would be clamped to 1 and
    // the rounding to 3 would not show.
    slider->maxValue = 10;
    slider->SetValue(3.4f);
    EXPECT_FLOAT_EQ(slider->value(), 3.0f);
}

// A page is 1080 units, or 540 pixels, wide, and the swipes start on a button, so the same gesture
// could be taken for a drag or a tap.
TEST_F(Input, PagerSwipesBetweenPagesAndADragIsNotATap) {
    GameObject* canvas = MakeCanvas();
    RectTransform* window = MakeRect("Store", canvas, {1080, 1200});
    RectTransform* content = MakeRect("Content", window->gameObject(), {0, 0});
    for (const char* n : {"Skins", "Hats", "Guns"}) MakeRect(n, content->gameObject(), {0, 0})->gameObject()->AddComponent<Image>();
    Button* buy = MakeButton("Buy", content->transform()->GetChild(0)->gameObject());
    ScreenPager* pager = window->gameObject()->AddComponent<ScreenPager>();
    pager->content = content;
    // With no transition time a page change is complete at once, so positions can be checked
    // without advancing time.
    pager->transitionDuration = 0;
    // Runs the new components' pending start step before the pager is asked for its pages.
    World::Get().RunPendingStarts();
    ASSERT_EQ(pager->PageCount(), 3);
    int clicks = 0;
    buy->onClick.AddListener([&] { ++clicks; });
    std::vector<int> pages;
    pager->onPageChanged.AddListener([&](int p) { pages.push_back(p); });

    // A short swipe (a tenth of a page) springs back; the button under it is not tapped.
    glm::vec2 p = Centre(buy);
    UISystem& ui = UISystem::Get();
    ui.PointerDown(0, p);
    ui.PointerMove(0, p + glm::vec2(-27, 0));
    // The distance is measured from the down point: 54 of 540 pixels is a tenth of a page.
    ui.PointerUp(0, p + glm::vec2(-54, 0));
    EXPECT_EQ(pager->currentPage(), 0);
    EXPECT_EQ(clicks, 0);
    // A long one moves to the next page.
    ui.PointerDown(0, p);
    // 200 of 540 pixels is about 0.37 of a page, enough to turn it.
    ui.PointerMove(0, p + glm::vec2(-200, 0));
    ui.PointerUp(0, p + glm::vec2(-200, 0));
    EXPECT_EQ(pager->currentPage(), 1);
    EXPECT_FLOAT_EQ(content->anchoredPosition().x, -1080.0f);
    pager->NextPage();
    pager->NextPage();   // clamped at the last page
    // Only real changes are reported: the swipe gives 1, the first NextPage gives 2, and neither
    // the spring back nor the clamped call adds an entry.
    EXPECT_EQ(pages, (std::vector<int>{1, 2}));
    pager->GoToPage(0);
    // Back on the first page a plain tap does click, so the zero clicks earlier were due to the
    // dragging.
    Tap(Centre(buy));
    EXPECT_EQ(clicks, 1);
}

// Persistent calls name a target object and a message instead of holding a function; the target's
// behaviours receive the message through OnMessage.
TEST_F(Input, EventsBoundInTheSceneSendTheirMessage) {
    struct Receiver : Behaviour {
        std::vector<std::string> got;
        // The return value tells the sender whether the message was handled; returning false for
        // an unknown name is what leads to the warning expected below. The type is tested before
        // the cast because std::any_cast throws on a mismatch.
        bool OnMessage(const std::string& name, const std::any& arg) override {
            if (name == "NewHat_TakeIt") got.push_back(name);
            else if (name == "SetSound" && arg.type() == typeid(bool)) got.push_back(std::any_cast<bool>(arg) ? "on" : "off");
            else return false;
            return true;
        }
    };
    GameObject* canvas = MakeCanvas();
    auto* receiver = GameObject::Create("UIManager")->AddComponent<Receiver>();
    Button* b = MakeButton("Button_TakeIt", canvas);
    b->onClick.AddPersistentCall(receiver->gameObject(), "NewHat_TakeIt");
    // A second call on the same button with a name the receiver rejects: it must produce a warning
    // and leave the handled call unaffected.
    b->onClick.AddPersistentCall(receiver->gameObject(), "Nobody_Handles_This");
    RectTransform* tr = MakeRect("Sound", canvas, {100, 100}, {-300, 0});
    Toggle* t = tr->gameObject()->AddComponent<Toggle>();
    t->onValueChanged.AddPersistentCall(receiver->gameObject(), "SetSound");
    LogCapture log;
    b->Press();
    t->Press();
    EXPECT_EQ(receiver->got, (std::vector<std::string>{"NewHat_TakeIt", "on"}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no enabled behaviour on 'UIManager' handles 'Nobody_Handles_This'"));
}
