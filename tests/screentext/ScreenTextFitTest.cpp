// Every text placed on the game's screens fits its box in every language the game
// ships, measured with the label fonts and the line breaking the renderer draws with,
// on the phone's 540x960 screen. Texts the code writes (numbers, money) are not terms
// and are left out; a view hidden at the start is laid out all the same.
#include <gtest/gtest.h>
#include <imgui.h>

#include <sstream>

#include "engine/core/World.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Localization.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/GameRunFixture.h"
#include "game/ui/UIManager.h"
#include "render/UiRenderer.h"

namespace {

class ScreenTextFit : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        context_ = ImGui::CreateContext();
        fonts_ = Render::UiFonts::Load(ImGui::GetIO());
    }
    void TearDown() override {
        Engine::Localization::Get().SetCurrent("en");
        ImGui::DestroyContext(context_);
        GameRunTest::TearDown();
    }
    static std::string PathOf(const Engine::GameObject* go) {
        std::string path = go->name();
        for (const Engine::Transform* t = go->transform()->parent(); t; t = t->parent()) path = t->gameObject()->name() + "/" + path;
        return path;
    }
    ImGuiContext* context_ = nullptr;
    Render::UiFonts fonts_;
};

TEST_F(ScreenTextFit, EveryScreenTextFitsItsBoxInEveryLanguage) {
    ASSERT_NE(fonts_.regular, nullptr);
    Engine::UISystem::Get().SetScreenSize(540, 960);
    ASSERT_TRUE(Engine::SceneManager::LoadSceneNow("Game"));
    // The market places its items when it first opens: open it, so its words are measured too.
    if (UIManager* ui = UIManager::Instance(); ui && ui->View_Market) ui->View_Market->gameObject()->SetActive(true);
    Engine::UISystem::Get().UpdateLayout();
    Engine::Localization& words = Engine::Localization::Get();
    const Engine::LanguageTable* english = words.Table("en");
    ASSERT_NE(english, nullptr);

    struct Placed {
        Engine::Label* label;
        std::string term;
    };
    std::vector<Placed> placed;
    for (Engine::Label* label : Engine::World::Get().FindObjectsOfType<Engine::Label>(true))
        if (english->terms.count(label->text)) placed.push_back({label, label->text});
    ASSERT_GT(placed.size(), 15u) << "the screens' texts";

    for (const std::string& code : words.Codes()) {
        ASSERT_TRUE(words.SetCurrent(code));
        for (const Placed& p : placed) {
            Engine::Label& label = *p.label;
            const Engine::RectTransform* rect = label.gameObject()->GetComponent<Engine::RectTransform>();
            ASSERT_NE(rect, nullptr) << PathOf(label.gameObject());
            const glm::vec2 box = rect->rect().Size();
            label.text = words.Translate(p.term);
            const Render::TextBlock block =
                Render::LayOutText(fonts_, label.Runs(), 1.0f, box.x, label.wrap, label.lineSpacing);
            // Half a pixel of slack for rounding in the glyph advances.
            const bool fits = block.Widest() <= box.x + 0.5f && block.height <= box.y + 0.5f;
            EXPECT_TRUE(fits) << code << ": \"" << label.text << "\" in " << PathOf(label.gameObject()) << " needs "
                              << block.Widest() << " x " << block.height << ", the box is " << box.x << " x "
                              << box.y;
            label.text = p.term;
        }
    }
}

} // namespace
