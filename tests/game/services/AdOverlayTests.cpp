// The ad network's screen on the interface model: the ad break over everything
// while a full-screen ad plays, its countdown and skip button, and the banner.
#include "game/services/ads/AdOverlay.h"

#include <string>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UISystem.h"
#include "game/services/AdTestSupport.h"

namespace {

// Joins the captured lines for a failure message, so a wrong count shows what was logged instead.
std::string AllLines(const Engine::LogCapture& log) {
    std::string all;
    for (const Engine::LogLine& l : log.Lines()) all += l.text + "\n";
    return all;
}

class AdOverlayTest : public AdTest {
protected:
    // Touch input and the interface are shared by the whole process. They are reset before and
    // after each test, so neither fingers nor canvases leak into the next one.
    void SetUp() override {
        AdTest::SetUp();
        Engine::Touch::Get().Reset();
        Engine::UISystem::Get().Reset();   // the phone's screen, 1080 x 1920
    }
    void TearDown() override {
        AdTest::TearDown();
        Engine::Touch::Get().Reset();
        Engine::UISystem::Get().Reset();
    }

    /// The network with its first ads loaded, started by the ad manager; the player answers the ads.
    LocalAdNetwork& Loaded() {
        // The manager's Init comes after the network has been started. The first wait brings the
        // service up and the second gives the loads it asked for time to finish.
        LocalAdNetwork& n = StartAds();
        ADManager::Instance()->Init();
        Wait(0.5);
        Wait(1.0);
        return n;
    }
    // Null until an ad first needs the screen, so tests ask again after a frame instead of keeping
    // an early result.
    AdOverlay* Overlay() { return ads_->Overlay().Overlay(); }

    /// A screen of the game under the ads: one big button in the middle.
    Engine::Button* GameButton(int* clicks) {
        Engine::GameObject* canvas = Engine::GameObject::Create("Canvas");
        canvas->AddComponent<Engine::RectTransform>();
        canvas->AddComponent<Engine::Canvas>();
        Engine::GameObject* go = Engine::GameObject::Create("Button_Play", canvas->transform());
        // On the 1080 x 1920 screen this spans 240 to 840 across and 660 to 1260 up, so the taps
        // at 540, 960 hit its centre.
        go->AddComponent<Engine::RectTransform>()->SetSizeDelta({600, 600});
        go->AddComponent<Engine::Image>();
        Engine::Button* b = go->AddComponent<Engine::Button>();
        // The listener keeps the pointer, so the caller's counter has to live as long as the
        // button.
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    /// A finger down and up at one point, a frame each.
    void Tap(glm::vec2 at) {
        // Down and up each get their own frame, so the interface sees a press first and a release
        // after it.
        Engine::Touch::Get().InjectDown(0, at);
        Frames(1);
        Engine::Touch::Get().InjectUp(0);
        Frames(1);
    }

    /// The texts the interface draws this frame.
    static std::vector<std::string> DrawnTexts() {
        std::vector<Engine::UIDrawCommand> list;
        Engine::UISystem::Get().BuildDrawList(list);
        std::vector<std::string> texts;
        for (const auto& c : list) {
            std::string text;
            // A label may be drawn as several runs. They are joined so that tests can compare the
            // whole text.
            for (const auto& run : c.runs) text += run.text;
            if (c.kind == Engine::UIDrawCommand::Kind::Text) texts.push_back(text);
        }
        return texts;
    }
    static bool Drawn(const std::string& text) {
        // Only a whole label matches, so "Closes in 5" must be the full text and not a part of a
        // longer one.
        for (const std::string& t : DrawnTexts())
            if (t == text) return true;
        return false;
    }
    /// Whether the topmost thing under a screen point belongs to the ad screen.
    bool AdUnder(glm::vec2 at) {
        Engine::UIRaycastHit hit;
        if (!Engine::UISystem::Get().Raycast(at, &hit)) return false;
        // The hit is often a part deep inside the screen, so the search climbs the parents until
        // it meets the overlay's own object.
        for (Engine::GameObject* g = hit.gameObject; g; g = g->ParentObject())
            if (Overlay() && g == Overlay()->gameObject()) return true;
        return false;
    }
};

// Follows one interstitial of 5 seconds from before the screen exists until the game has its
// touches back.
TEST_F(AdOverlayTest, TheAdBreakCoversEverythingWhileAnInterstitialPlaysAndGoesWhenItCloses) {
    LocalAdNetwork& n = Loaded();
    int clicks = 0;
    GameButton(&clicks);
    std::vector<bool> overInterface;
    // Hears every finger that goes down, covered or not. Entry 0 is the tap before the ad and
    // entry 1 the tap on it.
    Engine::Touch::Get().SubscribeDown([&](const Engine::Finger& f) { overInterface.push_back(f.IsOverInterface()); });
    EXPECT_EQ(Overlay(), nullptr) << "not made before an ad needs it";
    Tap({540, 960});
    ASSERT_EQ(clicks, 1);

    // Asks the network directly, so the manager's level and cool-down rules play no part.
    n.ShowInterstitial();
    Frames(1);
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_TRUE(Overlay()->IsFullScreenShown());
    const AdOverlay& o = *Overlay();
    const std::pair<const char*, bool> parts[] = {
        {"fullScreen", bool(o.fullScreen)},       {"creativeBackdrop", bool(o.creativeBackdrop)},
        {"title", bool(o.title)},                 {"tagline", bool(o.tagline)},
        {"actionLabel", bool(o.actionLabel)},     {"formatLabel", bool(o.formatLabel)},
        {"countdownLabel", bool(o.countdownLabel)}, {"hintLabel", bool(o.hintLabel)},
        {"progressFill", bool(o.progressFill)},   {"skipButton", bool(o.skipButton)},
        {"skipLabel", bool(o.skipLabel)},         {"banner", bool(o.banner)},
        {"bannerTitle", bool(o.bannerTitle)},     {"bannerTagline", bool(o.bannerTagline)},
        {"bannerActionLabel", bool(o.bannerActionLabel)}};
    for (const auto& [name, bound] : parts) EXPECT_TRUE(bound) << name << " is bound in the shipped screen";
    const std::vector<Engine::Canvas*> roots = Engine::UISystem::Get().RootCanvases();
    EXPECT_EQ(roots.back()->gameObject(), Overlay()->gameObject()) << "drawn above every other canvas";
    const AdCreative& creative = HouseCreatives()[0];
    for (const std::string& text : {creative.title, creative.tagline, creative.action, std::string("Interstitial"),
                                    std::string("Closes in 5")})
        EXPECT_TRUE(Drawn(text)) << text;
    EXPECT_FALSE(Overlay()->skipButton->gameObject()->activeInHierarchy()) << "an interstitial cannot be skipped";
    // The middle, two opposite corners and a point near the bottom: a gap at the edges would let
    // taps through to the game.
    for (glm::vec2 at : {glm::vec2(540, 960), glm::vec2(2, 2), glm::vec2(1078, 1918), glm::vec2(540, 100)})
        EXPECT_TRUE(AdUnder(at)) << at.x << "," << at.y;

    Tap({540, 960});
    EXPECT_EQ(clicks, 1) << "the game's button below hears nothing";
    // The ad does not swallow the raw touch. The game still hears it and has to check
    // IsOverInterface() itself.
    ASSERT_EQ(overInterface.size(), 2u);
    EXPECT_TRUE(overInterface[1]) << "the game is told the finger is on the interface";

    Wait(2.5);
    // The countdown rounds up: with 2.5 of the 5 seconds left it reads 3, while the bar is exactly
    // half full.
    EXPECT_TRUE(Drawn("Closes in 3"));
    EXPECT_NEAR(Overlay()->progressFill->fillAmount, 2.5 / 5.0, 0.01);

    Wait(2.5);   // the countdown ends: the network closes the ad, and the screen goes in the same frame
    EXPECT_FALSE(n.Presentation());
    EXPECT_FALSE(Overlay()->IsFullScreenShown());
    EXPECT_FALSE(Drawn(creative.title));
    EXPECT_FALSE(AdUnder({540, 960}));
    Tap({540, 960});
    EXPECT_EQ(clicks, 2) << "the game has its fingers back";
}

// The skip button is visible from the start but cannot be pressed for the first 2 seconds of the
// 15 second video. The manager reports a skip, not a finish, so no reward is paid.
TEST_F(AdOverlayTest, TheSkipButtonIsRefusedBeforeTheNetworksMinimumAndSkipsTheVideoAfterIt) {
    Loaded();
    ADManager* m = ADManager::Instance();
    std::vector<std::string> results;
    m->ShowRewardAds([&] { results.push_back("finished"); }, [&] { results.push_back("skipped"); },
                     [&] { results.push_back("failed"); });
    Frames(1);
    ASSERT_TRUE(Overlay() && Overlay()->IsFullScreenShown());
    Engine::Button* skip = Overlay()->skipButton.Get();
    ASSERT_TRUE(skip && skip->gameObject()->activeInHierarchy()) << "shown from the start";
    EXPECT_TRUE(Drawn("Rewarded video"));
    EXPECT_TRUE(Drawn("Reward in 15"));
    EXPECT_TRUE(Drawn("Skip in 2"));

    Engine::LogCapture log;
    // Press() returns false and logs the refusal while the button is not interactable. Both early
    // presses are counted below.
    EXPECT_FALSE(skip->Press());
    Wait(1.0);
    EXPECT_TRUE(Drawn("Skip in 1"));
    EXPECT_FALSE(skip->Press());
    EXPECT_EQ(log.Count("press refused: it is not interactable"), 2u) << AllLines(log);
    Frames(1);
    EXPECT_TRUE(Network().Presentation()) << "a refused press skips nothing";
    EXPECT_TRUE(results.empty());

    // The single frames run above add a little time, so the two waits of one second end just past
    // the limit. Slightly under 13 seconds remain, which rounds up to 13.
    Wait(1.0);   // past the two seconds
    // The two escaped bytes are the UTF-8 form of the » sign.
    EXPECT_TRUE(Drawn("Skip  \xC2\xBB"));
    EXPECT_TRUE(Drawn("Reward in 13"));
    EXPECT_TRUE(skip->Press());
    Frames(1);   // the network ends the video at its next update
    EXPECT_EQ(results, std::vector<std::string>{"skipped"});
    EXPECT_FALSE(Overlay()->IsFullScreenShown());
    EXPECT_EQ(EventNames(), std::vector<std::string>{"rw_ad_impression"}) << "a skipped video completes nothing";
}

TEST_F(AdOverlayTest, TheAdBreakStaysUpThroughASceneLoadAndTheBannerSitsAlongTheBottom) {
    LocalAdNetwork& n = Loaded();
    n.ShowInterstitial();
    Frames(1);
    ASSERT_TRUE(Overlay() && Overlay()->IsFullScreenShown());
    // Kept to compare identity after the load: a screen rebuilt for the new scene would look the
    // same but be another object.
    Engine::Ref<AdOverlay> before(Overlay());
    Engine::World::Get().BeginNewScene("Game");   // the level restarts under the ad
    Frames(1);
    EXPECT_EQ(Overlay(), before.Get()) << "the same screen, still up";
    EXPECT_TRUE(Overlay()->IsFullScreenShown());
    // The interstitial's full 5 seconds. The frames already run only make sure that it has ended.
    Wait(5.0);
    ASSERT_FALSE(Overlay()->IsFullScreenShown());

    EXPECT_FALSE(Overlay()->IsBannerShown());
    n.LoadBanner();
    Wait(1.0);
    n.ShowBanner();
    Frames(1);
    ASSERT_TRUE(Overlay()->IsBannerShown());
    EXPECT_TRUE(Drawn(n.BannerCreative().title));
    const Engine::UIRect strip = Overlay()->banner->GetComponent<Engine::RectTransform>()->ScreenBounds();
    // The origin is the lower left corner, so the strip reaches from 0 to 150 up, and the probe at
    // height 75 lands in its middle.
    EXPECT_EQ(strip, (Engine::UIRect{{0, 0}, {1080, 150}})) << "the full width of the screen's bottom";
    EXPECT_TRUE(AdUnder({540, 75}));
    EXPECT_FALSE(AdUnder({540, 960})) << "only its strip";
    n.HideBanner();
    Frames(1);
    EXPECT_FALSE(Overlay()->IsBannerShown());
}

// The network times the ad and reports its result without the screen, so a missing template costs
// the picture but not the reward.
TEST_F(AdOverlayTest, WithoutItsTemplateTheAdsStillRunAndTheMissingScreenIsSaidOnce) {
    // The content folder is global, so it must be put back or later tests would find no templates.
    // Keep fatal assertions out of the lines before it is restored, since they would skip that
    // step.
    const std::string content = Engine::ContentFolder();
    Engine::SetContentFolder(data_->Path());   // no templates here
    Engine::LogCapture log;
    Loaded();
    int finished = 0;
    ADManager::Instance()->ShowRewardAds([&] { ++finished; });
    // One second more than the video's 15, so its end is certainly reached.
    Wait(16.0);
    // More frames without a screen, which would expose a message repeated on every update.
    Frames(2);
    Engine::SetContentFolder(content);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Overlay(), nullptr);
    EXPECT_EQ(log.Count("AdOverlay: no ad screen"), 1u) << AllLines(log);
}

} // namespace
