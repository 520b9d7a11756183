#pragma once
// Colour-safe lines: a player who cannot tell red from green (or blue from
// yellow) still has to read at a glance which bullet paths meet the body. With
// the setting on, a threatening path is a wide dashed line that pulses, a safe
// one a thin solid line, in amber and sky blue, a pair that stays apart in
// lightness and hue under protanopia, deuteranopia and tritanopia; the
// crosshair's on-target and hostage looks, the control-point markers and the
// hostage warning take the same palette. The setting is the profile's
// ("Colour-safe lines" on the settings panel), or `--color-safe` for one run.
//
// ColourSafeLook sits on the screens and restyles after the late update, once the
// bullets have drawn their lines for the frame; with the setting off it leaves
// every look as the game made it and does no work.
#include <optional>
#include <vector>

#include "core/behaviour/GameBehaviour.h"
#include "engine/core/Color.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace ColourSafe {

/// The palette (also what the checks of screenshots measure).
inline constexpr Engine::Color kThreat{1.0f, 0.64f, 0.0f, 0.95f};   // amber
inline constexpr Engine::Color kSafe{0.30f, 0.62f, 1.0f, 0.85f};    // sky blue
inline constexpr Engine::Color kHostage{0.55f, 0.85f, 1.0f, 1.0f};  // pale blue: "not this one"
inline constexpr Engine::Color kMarker{0.30f, 0.62f, 1.0f, 1.0f};   // the control points' centres, the safe blue
inline constexpr Engine::Color kWarning{0.10f, 0.12f, 0.20f, 0.92f};  // a dark pill; its amber words carry it

/// The threat line's look: dashes, their gap, its width at rest and how far the pulse swells it.
inline constexpr float kThreatDash = 0.12f, kThreatGap = 0.07f, kThreatWidth = 0.03f, kPulse = 0.35f;
inline constexpr float kPulseHertz = 2.5f;
inline constexpr float kSafeWidth = 0.008f;

/// Whether the lines are colour-safe now: the run's choice, else the profile's.
bool On();
/// `--color-safe`: on for this run whatever the profile says (none: the profile decides).
void SetRunChoice(std::optional<bool> on);

/// Dresses one bullet's line as a threat or a safe path, `seconds` into the pulse.
void StyleLine(Engine::LineRenderer& line, bool threat, double seconds);
/// Back to the solid line the bullet draws.
void PlainLine(Engine::LineRenderer& line);

} // namespace ColourSafe

class ColourSafeLook : public GameBehaviour {
public:
    /// The HUD's "don't shoot the hostage" pill.
    Engine::Ref<Engine::Image> HostageWarning;
    /// The settings panel's and the pause panel's switches.
    Engine::Ref<Engine::Toggle> SettingsToggle;
    Engine::Ref<Engine::Toggle> PauseToggle;

    void Start() override;
    void LateUpdate() override;
    bool OnMessage(const std::string& name, const std::any& arg) override;

private:
    struct Kept {
        Engine::Ref<Engine::Graphic> graphic;
        Engine::Color color;
    };
    void Apply(bool on);
    void Recolour(Engine::GameObject* root, const Engine::Color& colour);
    void ShowSetting();

    struct KeptLine {
        Engine::Ref<Engine::LineRenderer> line;
        float startWidth, endWidth;
    };

    bool applied_ = false;
    std::vector<KeptLine> lines_;   ///< each bullet line's own widths, for the same
    std::vector<Kept> kept_;   ///< the looks as the game made them, put back when the setting goes off
};
