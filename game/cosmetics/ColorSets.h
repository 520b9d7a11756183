#pragma once
// The level colour sets: plain records read from the content's Colors folder.
// A FiveColor paints one level (materials, sky, fog, indicators); a list of them
// is a ColorFiveScriptable. OneColor and ThreeColor lists are kept as assets the
// designers fill in, though nothing in the game reads them yet.
//
// A file names every field of every set (tests hold the content to that); a
// field left out keeps its default and a colour that does not parse is reported
// with the file and the set's index, so one typo never blanks a whole level.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"

namespace ColorDefaults {
inline constexpr Engine::Color White{1, 1, 1, 1};
inline constexpr Engine::Color Black{0, 0, 0, 1};
inline constexpr Engine::Color Yellow{1, 235.0f / 255.0f, 4.0f / 255.0f, 1};
inline constexpr Engine::Color Blue{0, 0, 1, 1};
inline constexpr Engine::Color Green{0, 1, 0, 1};
inline constexpr Engine::Color Red{1, 0, 0, 1};
inline constexpr Engine::Color Magenta{1, 0, 1, 1};
} // namespace ColorDefaults

/// A two-stop sky gradient, top to horizon.
struct ColorGradient {
    Engine::Color top = ColorDefaults::White;
    Engine::Color bottom = ColorDefaults::White;
    bool operator==(const ColorGradient&) const = default;
};

struct FiveColor {
    ColorGradient gradient;
    Engine::Color ColorSky = ColorDefaults::White;
    Engine::Color Cam = ColorDefaults::White;
    Engine::Color CamPanjur = ColorDefaults::White;
    Engine::Color Ground = ColorDefaults::White;
    Engine::Color Ground2 = ColorDefaults::White;
    Engine::Color Wall = ColorDefaults::White;
    Engine::Color PlayerGun = ColorDefaults::Yellow;
    Engine::Color PlayerBullet = ColorDefaults::White;
    Engine::Color EnemyGun = ColorDefaults::Yellow;
    Engine::Color EnemyBullet = ColorDefaults::White;
    Engine::Color Bar = ColorDefaults::White;
    Engine::Color BarAlt = ColorDefaults::Black;
    Engine::Color Heykel = ColorDefaults::White;
    Engine::Color PlayerIndicator = ColorDefaults::Yellow;
    Engine::Color PlayerHand = ColorDefaults::Blue;
    Engine::Color Bullet_NotHitting = ColorDefaults::Green;
    Engine::Color Bullet_Hitting = ColorDefaults::Red;
    Engine::Color ColorVolumetricFog = ColorDefaults::White;
    Engine::Color ColorFog = ColorDefaults::White;
    Engine::Color Player = ColorDefaults::White;
    Engine::Color PlayerBulletEffect = ColorDefaults::White;
    Engine::Color Enemy = ColorDefaults::White;
    Engine::Color Hostage = ColorDefaults::Magenta;
    std::string Info1, Info2, Info3;

    /// The colour fields by name, in declaration order (the gradient and the notes apart).
    static const std::vector<std::pair<std::string_view, Engine::Color FiveColor::*>>& ColorFields();
};

struct OneColor {
    Engine::Color ColorTurkuaz = ColorDefaults::White;
    Engine::Color ColorYesil = ColorDefaults::White;
    Engine::Color ColorSari = ColorDefaults::White;
    Engine::Color ColorTuruncu = ColorDefaults::White;
    Engine::Color ColorKirmizi = ColorDefaults::White;
    Engine::Color ColorPembe = ColorDefaults::White;
    Engine::Color ColorMor = ColorDefaults::White;
    Engine::Color ColorMavi = ColorDefaults::White;
};

struct ThreeColor {
    Engine::Color Color1 = ColorDefaults::White;
    Engine::Color Color2 = ColorDefaults::White;
    Engine::Color Color3 = ColorDefaults::White;
};

struct ColorFiveScriptable {
    std::vector<FiveColor> Colors;
    /// The set at `index`, or null when there is none.
    const FiveColor* At(int index) const;
};
struct ColorOneScriptable {
    std::vector<OneColor> Colors;
};
struct ColorThreeScriptable {
    std::vector<ThreeColor> Colors;
};

/// "Colors/ColorFive" is data/resources/Colors/ColorFive.json. Problems go to
/// `errors` (one line each, naming the file); an unreadable file gives nullopt.
std::optional<ColorFiveScriptable> LoadColorFive(const std::string& path, std::vector<std::string>* errors = nullptr);
std::optional<ColorFiveScriptable> ParseColorFive(std::string_view json, const std::string& fileName,
                                                  std::vector<std::string>* errors = nullptr);
