/*
 * Switches the colour-safe look on and off while the game runs. LateUpdate compares the setting
 * with applied_ and calls Apply when they differ, then dresses the line of each bullet that is
 * out, afresh every frame. The old colours and widths go into kept_ and lines_ before they are
 * overwritten, and Apply puts them back and empties both lists when the setting goes off. A switch
 * reaches this code through OnMessage, which only stores the choice; the next LateUpdate does the
 * restyling.
 */
#include "game/ui/ColourSafe.h"

#include <cmath>
#include <numbers>
#include <string>

#include "engine/core/World.h"
#include "engine/render/Renderers.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Time.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/player/UICrossair.h"
#include "game/gameplay/player/UIControlPoint.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(ColourSafeLook, "ColourSafeLook",
    field(&ColourSafeLook::HostageWarning, "HostageWarning"),
    field(&ColourSafeLook::SettingsToggle, "SettingsToggle"),
    field(&ColourSafeLook::PauseToggle, "PauseToggle"))

namespace {
bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    // The length test has to come first: with a name shorter than the tail the unsigned
    // subtraction would wrap and compare would throw.
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}
} // namespace

namespace ColourSafe {

namespace {
// Empty means the run made no choice, which is not the same as false: false overrides a profile
// that says on.
std::optional<bool> gRunChoice;
} // namespace

bool On() { return gRunChoice ? *gRunChoice : UserPrefs::GetColourSafeLines(); }

void SetRunChoice(std::optional<bool> on) { gRunChoice = on; }

void StyleLine(Engine::LineRenderer& line, bool threat, double seconds) {
    if (threat) {
        // Real seconds: the dodge's slow motion must not slow the warning down to a stare.
        const float swell = 0.5f + 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * kPulseHertz * seconds));
        // The sine is brought into 0..1, so the line swells from its rest width and never thins
        // below it: 0.03 at the trough, 0.03 * 1.35 = 0.0405 at the peak, one cycle every 0.4 s.
        line.startWidth = line.endWidth = kThreatWidth * (1.0f + kPulse * swell);
        line.startColor = line.endColor = kThreat;
        line.dashLength = kThreatDash;
        line.gapLength = kThreatGap;
    } else {
        line.startWidth = line.endWidth = kSafeWidth;
        line.startColor = line.endColor = kSafe;
        // A path can turn from threat to safe between two frames, so the dashes of the earlier
        // dressing are cleared here.
        line.dashLength = line.gapLength = 0.0f;
    }
}

void PlainLine(Engine::LineRenderer& line) { line.dashLength = line.gapLength = 0.0f; }

} // namespace ColourSafe

void ColourSafeLook::Start() { ShowSetting(); }

void ColourSafeLook::ShowSetting() {
    const bool on = ColourSafe::On();
    for (const auto* t : {&SettingsToggle, &PauseToggle})
        if (Engine::Toggle* toggle = t->Get()) toggle->SetIsOnWithoutNotify(on);
}

void ColourSafeLook::LateUpdate() {
    const bool on = ColourSafe::On();
    if (on != applied_) Apply(on);
    if (!on) return;
    const double now = Engine::Time::unscaledTime();
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
        Engine::LineRenderer* line = b->LineRenderer.Get();
        if (!line || !b->IsOut()) continue;
        // A dressed threat has dashes and a dressed safe line has exactly kSafeWidth, so a line
        // that shows neither still carries its own widths. Without this test the list would grow
        // every frame and take the dressed widths for the original ones.
        if (line->dashLength == 0.0f && line->startWidth != ColourSafe::kSafeWidth)   // not dressed yet: keep its own look
            lines_.push_back({Engine::Ref<Engine::LineRenderer>(line), line->startWidth, line->endWidth});
        ColourSafe::StyleLine(*line, b->isBulletTouchingPlayer(), now);
    }
}

void ColourSafeLook::Recolour(Engine::GameObject* root, const Engine::Color& colour) {
    if (!root) return;
    for (Engine::Graphic* g : root->GetComponentsInChildren<Engine::Graphic>(true)) {
        if (EndsWith(g->gameObject()->name(), "Shadow")) continue;   // the drop shadows stay dark
        kept_.push_back({Engine::Ref<Engine::Graphic>(g), g->color});
        // Only the hue is replaced; the graphic's own alpha stays, so the palette's alpha has no
        // effect here.
        g->color = Engine::Color(colour.r, colour.g, colour.b, g->color.a);
    }
}

void ColourSafeLook::Apply(bool on) {
    applied_ = on;
    if (!on) {
        // A "Dot" nested in another "Dot" is recoloured twice, so its second entry holds the
        // marker blue; going backwards writes its first colour last.
        for (auto k = kept_.rbegin(); k != kept_.rend(); ++k)   // newest first: a look kept twice ends as it began
            if (Engine::Graphic* g = k->graphic.Get()) g->color = k->color;
        kept_.clear();
        for (const KeptLine& k : lines_)
            if (Engine::LineRenderer* line = k.line.Get()) {
                ColourSafe::PlainLine(*line);
                line->startWidth = k.startWidth;
                line->endWidth = k.endWidth;
            }
        lines_.clear();
        // lines_ keeps widths but no colours, so the colours are worked out again from whether
        // each path meets the player now.
        for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>())
            if (Engine::LineRenderer* line = b->LineRenderer.Get())
                line->startColor = line->endColor = b->isBulletTouchingPlayer() ? Bullet::kTouchingColor : Bullet::kClearColor;
        return;
    }
    if (UICrossair* cross = UICrossair::Instance()) {
        Recolour(cross->CrossairOnTarget.Get(), ColourSafe::kThreat);
        Recolour(cross->CrossairHostageTarget.Get(), ColourSafe::kHostage);
    }
    // The markers' yellow centres would read as the threat's amber: they take the safe blue,
    // the colour of what moving that part of the body makes of a path.
    if (UIControlPoint* markers = UIControlPoint::Instance())
        for (const Engine::Ref<Engine::RectTransform>& marker : markers->rectTransforms)
            if (Engine::RectTransform* m = marker.Get())
                for (Engine::Graphic* g : m->gameObject()->GetComponentsInChildren<Engine::Graphic>(true))
                    if (g->gameObject()->name().rfind("Dot", 0) == 0) Recolour(g->gameObject(), ColourSafe::kMarker);
    if (Engine::Image* warning = HostageWarning.Get()) {
        Recolour(warning->gameObject(), ColourSafe::kThreat);   // the pill and its words amber...
        warning->color = ColourSafe::kWarning;                   // ...then the pill dark under them
    }
}

bool ColourSafeLook::OnMessage(const std::string& name, const std::any& arg) {
    if (name != "ColourSafe_Toggled") return false;
    // The cast gives null when the message carries something other than a bool, and that is stored
    // as off.
    const bool* on = std::any_cast<bool>(&arg);
    UserPrefs::SetColourSafeLines(on && *on);
    ColourSafe::SetRunChoice(std::nullopt);   // the player's own choice wins over the run's
    ShowSetting();
    return true;
}
