/*
 * Drives views and popups through showing, hiding and queueing, and checks their states, events
 * and looks at chosen moments. Each test builds its objects, calls Show or Hide, and then advances
 * real time in 1/60 s steps; the waits are picked to fall clearly before or after a delay or an
 * animation ends. Listeners write into local variables, so the tests can check how often and in
 * which order events came. The last test lets the popup manager decide what is shown next.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/Log.h"
#include "engine/ui/View.h"
#include "UiFixture.h"

using namespace UiTest;

namespace {

// Sits on the same object as the view, so its counts tell when the view switches that object on or
// off.
struct EnableProbe : Behaviour {
    int enables = 0, disables = 0;
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

} // namespace

using Views = UiFixture;

TEST_F(Views, HideWithADelayRaisesHideFinishedOnceAfterItsAnimation) {
    GameObject* canvas = MakeCanvas();
    RectTransform* r = MakeRect("View_GameFinished", canvas, {800, 600});
    View* view = r->gameObject()->AddComponent<View>();
    auto* probe = r->gameObject()->AddComponent<EnableProbe>();
    // The object was active when the view was added, so the view starts out visible without a
    // Show.
    EXPECT_EQ(view->state(), ViewState::Visible);
    std::vector<std::string> events;
    view->onHideStarted.AddListener([&] { events.push_back("hide started"); });
    view->onHideFinished.AddListener([&] { events.push_back("hide finished"); });
    std::vector<float> visibility;
    view->onVisibilityChanged.AddListener([&](float v) { visibility.push_back(v); });

    // The delay ends at 0.5 s and the animation at 0.7 s. The three waits add up to 0.45 s (still
    // visible), 0.55 s (hiding) and 0.85 s (hidden).
    view->Hide(false, 0.5);   // animated (0.2 s) after half a second
    RealSeconds(0.45);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(view->state(), ViewState::Visible);
    RealSeconds(0.1);
    EXPECT_EQ(view->state(), ViewState::Hiding);
    EXPECT_EQ(events, std::vector<std::string>{"hide started"});
    // The object has to stay active while it animates; it is switched off only once the hide has
    // finished.
    EXPECT_TRUE(r->gameObject()->activeSelf());
    RealSeconds(0.3);
    EXPECT_EQ(events, (std::vector<std::string>{"hide started", "hide finished"}));
    EXPECT_EQ(view->state(), ViewState::Hidden);
    EXPECT_FALSE(r->gameObject()->activeSelf());
    EXPECT_EQ(probe->disables, 1);
    ASSERT_FALSE(visibility.empty());
    EXPECT_EQ(visibility.back(), 0.0f);
    // Visibility may stay level between two reports but must not rise during a hide. Starting at 1
    // keeps the look back at i - 1 inside the list.
    for (size_t i = 1; i < visibility.size(); ++i) EXPECT_LE(visibility[i], visibility[i - 1]);

    // Hiding what is hidden does nothing; the look is back to rest for the next show.
    view->Hide();
    view->Hide(true);
    RealSeconds(0.5);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_FLOAT_EQ(r->GetComponent<CanvasGroup>()->alpha, 1.0f);
    EXPECT_EQ(r->transform()->localScale(), glm::vec3(1.0f));
}

TEST_F(Views, ShowAnimatesInRealTimeAndEnablesTheBehavioursOnTheView) {
    GameObject* canvas = MakeCanvas();
    RectTransform* r = MakeRect("View_NewHat", canvas, {800, 600}, {0, 100});
    // Switched off before the view is added, so that the view starts as Hidden and the first Show
    // has something to do.
    r->gameObject()->SetActive(false);
    View* view = r->gameObject()->AddComponent<View>();
    auto* probe = r->gameObject()->AddComponent<EnableProbe>();
    // The move comes from below, so part way through the y position is under its resting value of
    // 100, and it must be back at 100 at the end.
    view->showTransition.moveFrom = {0, -300};
    EXPECT_EQ(view->state(), ViewState::Hidden);
    int finished = 0;
    view->onShowFinished.AddListener([&] { ++finished; });

    view->Show();
    // Checked before any time passes: Show itself activates the object, without waiting for the
    // first animation step.
    EXPECT_EQ(probe->enables, 1);
    EXPECT_EQ(view->state(), ViewState::Showing);
    EXPECT_FLOAT_EQ(r->GetComponent<CanvasGroup>()->alpha, 0.0f);   // no flash of the end state
    RealSeconds(0.125);   // game time is stopped; the view still moves
    float a = r->GetComponent<CanvasGroup>()->alpha;
    EXPECT_GT(a, 0.1f);
    EXPECT_LT(a, 1.0f);
    EXPECT_LT(r->anchoredPosition().y, 100.0f);
    // Together with the wait before, 20 steps or about 0.33 s have run, enough for the show to
    // finish.
    RealSeconds(0.2);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(view->state(), ViewState::Visible);
    EXPECT_FLOAT_EQ(r->anchoredPosition().y, 100.0f);
    EXPECT_EQ(r->transform()->localScale(), glm::vec3(1.0f));

    // A hide interrupted by a show turns round without a hide-finished.
    int hidden = 0;
    view->onHideFinished.AddListener([&] { ++hidden; });
    view->Hide();
    // Half of the 0.2 s hide, so the Show that follows catches it in the middle. The finished
    // count then goes from 1 to 2, as the turned show ends like any other.
    RealSeconds(0.1);
    view->Show();
    RealSeconds(0.5);
    EXPECT_EQ(hidden, 0);
    EXPECT_EQ(finished, 2);
    EXPECT_TRUE(r->gameObject()->activeSelf());

    // A pending delayed hide is replaced by a later show.
    view->Hide(true, 1.0);
    view->Show();
    RealSeconds(1.5);
    EXPECT_EQ(hidden, 0);

    // Instant with a delay.
    view->Hide(true, 0.3);
    // 0.25 s is short of the 0.3 s delay, and the next 0.1 s passes it. An instant hide still
    // waits for its delay and still raises the finished event, once.
    RealSeconds(0.25);
    EXPECT_EQ(hidden, 0);
    RealSeconds(0.1);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(r->gameObject()->activeSelf());
}

TEST_F(Views, ADestroyedViewDropsItsPendingToggleQuietly) {
    GameObject* canvas = MakeCanvas();
    RectTransform* r = MakeRect("View_GiftOpen", canvas, {800, 600});
    View* view = r->gameObject()->AddComponent<View>();
    int hidden = 0;
    view->onHideFinished.AddListener([&] { ++hidden; });
    view->Hide(false, 0.2);
    // RealSeconds flushes destroyed objects after its last step, so the 0.2 s delay runs out
    // before that flush and the pending hide must already be harmless by then.
    Destroy(r->gameObject());
    // Opened after the setup, so only lines logged while time runs can fail the test.
    LogCapture log;
    RealSeconds(1.0);
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Views, PopupQueueShowsOneAtATimeInOrder) {
    GameObject* canvas = MakeCanvas();
    std::vector<std::string> shown;
    // Makes a builder for a popup that notes its name when its show starts. The name is kept as a
    // pointer, so pass a literal; the list is held by reference, so a builder must not run after
    // this test has ended.
    auto factory = [&](const char* name) {
        return [&shown, name]() -> GameObject* {
            GameObject* go = GameObject::Create(name);
            go->AddComponent<RectTransform>()->SetSizeDelta({600, 400});
            Popup* p = go->AddComponent<Popup>();
            p->onShowStarted.AddListener([&shown, name] { shown.push_back(name); });
            return go;
        };
    };
    PopupManager& pm = PopupManager::Get();
    pm.Register("Prize_Money", factory("Prize_Money"));
    pm.Register("Prize_InfiniteBullets", factory("Prize_InfiniteBullets"));
    // One popup lives in the scene instead of coming from a template.
    RectTransform* sceneRect = MakeRect("PopupEventNotExist", canvas, {600, 400});
    // Inactive before the Popup is added, so it starts hidden. Its name is set by hand below, and
    // the manager finds it by that name with no builder registered.
    sceneRect->gameObject()->SetActive(false);
    Popup* scenePopup = sceneRect->gameObject()->AddComponent<Popup>();
    scenePopup->popupName = "PopupEventNotExist";

    // Queued in the opposite order to the registration above, so the order shown can only come
    // from the queue. Adding a popup hands it back still hidden.
    Popup* first = pm.AddToQueue("Prize_InfiniteBullets");
    Popup* second = pm.AddToQueue("Prize_Money");
    EXPECT_EQ(pm.AddToQueue("PopupEventNotExist"), scenePopup);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->state(), ViewState::Hidden);
    EXPECT_EQ(pm.QueueCount(), 3u);
    std::vector<float> firstVisibility;
    first->onVisibilityChanged.AddListener([&](float v) { firstVisibility.push_back(v); });

    pm.ShowNextInQueue();
    pm.ShowNextInQueue();   // one is on the screen already
    EXPECT_EQ(shown, std::vector<std::string>{"Prize_InfiniteBullets"});
    EXPECT_EQ(pm.CurrentPopup(), first);
    RealSeconds(0.5);
    first->Hide();
    RealSeconds(0.5);   // when it has hidden, the next one comes by itself
    EXPECT_EQ(shown, (std::vector<std::string>{"Prize_InfiniteBullets", "Prize_Money"}));
    ASSERT_FALSE(firstVisibility.empty());
    // Rose step by step to fully shown, then fell to hidden.
    EXPECT_GT(firstVisibility.front(), 0.0f);
    EXPECT_LT(firstVisibility.front(), 1.0f);
    EXPECT_NE(std::find(firstVisibility.begin(), firstVisibility.end(), 1.0f), firstVisibility.end());
    EXPECT_EQ(firstVisibility.back(), 0.0f);
    EXPECT_EQ(World::Get().Find("Prize_InfiniteBullets"), nullptr);   // template copies go once hidden

    // Only the scene popup is still waiting here. The queue has to be emptied before the current
    // popup hides, because that hide would otherwise bring the next one up.
    pm.ClearQueue();
    second->Hide(true);
    RealSeconds(0.1);
    EXPECT_EQ(shown.size(), 2u);   // the scene popup was dropped from the queue
    EXPECT_EQ(pm.CurrentPopup(), nullptr);
    EXPECT_EQ(scenePopup->state(), ViewState::Hidden);

    LogCapture log;
    // A name that is neither registered, in the scene nor a template gives null and a warning, so
    // callers have to check the result.
    EXPECT_EQ(pm.GetPopup("QuestWelcome"), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no popup named 'QuestWelcome'"));
}
