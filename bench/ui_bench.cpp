// The interface model and the tweens in a busy frame: a HUD of about 150
// elements (laid out, drawn into a list, hit by a finger) and 500 live tweens.
#include <benchmark/benchmark.h>

#include "bench/BenchDataFolder.h"

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/UiTweens.h"

namespace {

using namespace Engine;

// Makes a named object under the parent and hands back its RectTransform, so the caller can add
// parts to it or use it as the next parent.
RectTransform* Rect(const std::string& name, Transform* parent, glm::vec2 size, glm::vec2 pos) {
    GameObject* go = GameObject::Create(name, parent);
    auto* r = go->AddComponent<RectTransform>();
    r->SetSizeDelta(size);
    r->SetAnchoredPosition(pos);
    return r;
}

// Five screens of ten buttons, each a background, an icon and a rich-text label.
void BuildHud() {
    // The library may call a benchmark function several times while it settles the iteration
    // count, and every call builds the HUD again, so what the last call left is cleared first.
    World::Get().Reset();
    TweenManager::Get().Reset();
    UISystem::Get().Reset();
    UISystem::Get().SetScreenSize(1080, 1920);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    // The count is 5 screens of 1 + 10 * 3 rects, 155 in all, plus the canvas. The screens share
    // one position, so they lie on top of each other.
    for (int s = 0; s < 5; ++s) {
        RectTransform* screen = Rect("View_" + std::to_string(s), canvas->transform(), {1000, 1800}, {0, 0});
        screen->gameObject()->AddComponent<CanvasGroup>();
        for (int b = 0; b < 10; ++b) {
            // Two staggered columns: button 3 sits at x = 225, y = -250. Rows are 150 apart and
            // buttons 120 high, so those of one screen don't overlap.
            RectTransform* button = Rect("Button_" + std::to_string(b), screen->transform(), {400, 120},
                                         {(b % 2) * 450.0f - 225.0f, b * 150.0f - 700.0f});
            button->gameObject()->AddComponent<Image>();
            button->gameObject()->AddComponent<Button>();
            RectTransform* icon = Rect("Icon", button->transform(), {80, 80}, {-140, 0});
            Image* fill = icon->gameObject()->AddComponent<Image>();
            fill->type = ImageType::Filled;
            fill->fillAmount = 0.6f;
            RectTransform* text = Rect("Text", button->transform(), {260, 100}, {40, 0});
            text->gameObject()->AddComponent<Label>()->text = "<b>LEVEL</b> <color=#FFCC00>12</color>";
        }
    }
}

void BM_UiDrawList150(benchmark::State& state) {
    BuildHud();
    // One list serves all the passes, and its last contents are still there for the counter after
    // the loop.
    std::vector<UIDrawCommand> list;
    for (auto _ : state) {
        UISystem::Get().BuildDrawList(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["commands"] = static_cast<double>(list.size());
}
BENCHMARK(BM_UiDrawList150);

// What every headless frame pays: the input phase lays the interface out.
void BM_UiLayout150(benchmark::State& state) {
    BuildHud();
    // Nothing in the HUD changes between passes, so this times the layout of an interface that
    // stands still.
    for (auto _ : state) UISystem::Get().UpdateLayout();
}
BENCHMARK(BM_UiLayout150);

void BM_UiFingerOverInterface(benchmark::State& state) {
    BuildHud();
    // The point is the middle of the 1080x1920 screen set in BuildHud.
    for (auto _ : state) benchmark::DoNotOptimize(UISystem::Get().IsPointerOverUI({540, 960}));
}
BENCHMARK(BM_UiFingerOverInterface);

void BM_Tweens500(benchmark::State& state) {
    BuildHud();
    std::vector<Button*> buttons = World::Get().FindObjectsOfType<Button>();
    for (int i = 0; i < 500; ++i) {
        // The 50 buttons are gone round ten times, so each carries ten tweens, and the kinds mix
        // on a button because 50 is not a multiple of 3.
        Transform* t = buttons[static_cast<size_t>(i) % buttons.size()]->transform();
        // The endless loops keep the number of live tweens steady, however many passes are
        // measured.
        if (i % 3 == 0) Tweens::PunchScale(t, glm::vec3(0.1f), 0.5).SetLoops(-1);
        else if (i % 3 == 1) Tweens::LocalMoveY(t, 10.0f, 1.0).SetRelative().SetLoops(-1, LoopType::Yoyo);
        else Tweens::Fade(buttons[static_cast<size_t>(i) % buttons.size()]->GetComponent<Image>(), 0.5f, 0.8).SetLoops(-1, LoopType::Yoyo);
    }
    // The manager is stepped directly rather than through a loop tick, so layout and the other
    // phases stay out of the time.
    for (auto _ : state) TweenManager::Get().Update(1.0 / 60.0, 1.0 / 60.0);
    state.counters["tweens"] = static_cast<double>(TweenManager::Get().ActiveCount());
}
BENCHMARK(BM_Tweens500);

} // namespace
