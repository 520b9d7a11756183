// Colour-safe lines as a colour-blind player sees them: a dodge rendered with
// --color-safe holds no pure red or green, and its threat lines stay far from the
// safe lines' colour (and the crosshair's on-target look from its hostage look)
// under the three common colour-vision deficiencies, simulated with the
// standard full-severity matrices of Machado, Oliveira and Fernandes (2009).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include <stb/stb_image.h>

#include "EvadeRunner.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/ui/ColourSafe.h"

using namespace EvadeRunner;

namespace {

using Vec = std::array<double, 3>;
using Matrix = std::array<Vec, 3>;

struct Deficiency {
    const char* name;
    Matrix m;
};
// Applied to linear RGB.
constexpr Deficiency kDeficiencies[] = {
    {"protanopia", {{{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}}},
    {"deuteranopia", {{{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}}},
    {"tritanopia", {{{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}}},
};

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

Vec Lab(const Vec& rgb) {
    const double x = (0.4124 * rgb[0] + 0.3576 * rgb[1] + 0.1805 * rgb[2]) / 0.95047;
    const double y = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
    const double z = (0.0193 * rgb[0] + 0.1192 * rgb[1] + 0.9505 * rgb[2]) / 1.08883;
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0; };
    return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

/// How far apart two sRGB colours (0..1) look, as CIE76 distance, to someone with the deficiency (none: normal sight).
double Apart(const Vec& a, const Vec& b, const Matrix* m) {
    auto seen = [m](const Vec& srgb) {
        Vec l{Linear(srgb[0]), Linear(srgb[1]), Linear(srgb[2])};
        if (m) {
            Vec s{};
            for (int i = 0; i < 3; ++i)
                s[i] = std::clamp((*m)[i][0] * l[0] + (*m)[i][1] * l[1] + (*m)[i][2] * l[2], 0.0, 1.0);
            l = s;
        }
        return Lab(l);
    };
    const Vec p = seen(a), q = seen(b);
    return std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
}

Vec Rgb(const Engine::Color& c) { return {c.r, c.g, c.b}; }

/// Far enough apart to read at a glance; the game's own red and green come to 28 under deuteranopia.
constexpr double kApart = 50.0;

struct Shot {
    int pureRedOrGreen = 0;
    int threat = 0;
    Vec threatMean{};
};

Shot Read(const std::string& png) {
    Shot s;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
    EXPECT_TRUE(px) << png;
    if (!px) return s;
    const Vec amber = Rgb(ColourSafe::kThreat);
    for (int i = 0; i < w * h; ++i) {
        const int r = px[i * 3], g = px[i * 3 + 1], b = px[i * 3 + 2];
        if ((r >= 200 && g <= 60 && b <= 60) || (g >= 200 && r <= 60 && b <= 60)) ++s.pureRedOrGreen;
        const Vec c{r / 255.0, g / 255.0, b / 255.0};
        if (Apart(c, amber, nullptr) < 12.0) {
            ++s.threat;
            for (int k = 0; k < 3; ++k) s.threatMean[k] += c[k];
        }
    }
    for (double& v : s.threatMean) v /= std::max(s.threat, 1);
    stbi_image_free(px);
    return s;
}

TEST(ColourSafeLines, ADodgeHoldsNoRedOrGreenAndItsLinesStayApartUnderTheThreeDeficiencies) {
    const std::string dir = TempDir();
    ASSERT_FALSE(dir.empty());
    if (RunEvade("--screenshot '" + dir + "/probe.png' --frames 0 --headless").err.find("no renderer") !=
        std::string::npos)
        GTEST_SKIP() << "this build has no renderer";
    const std::string run = "--headless --quiet --autoplay --level 1 --levels 1 --seed 11 --screenshot-when dodge";
    const Result plain = RunEvade(run + " --screenshot '" + dir + "/plain.png'");
    const Result safe = RunEvade(run + " --color-safe --screenshot '" + dir + "/safe.png'");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(safe.status, 0) << safe.err;
    const Shot p = Read(dir + "/plain.png"), s = Read(dir + "/safe.png");
    EXPECT_GT(p.pureRedOrGreen, 20) << "the plain dodge draws its threat lines pure red";
    EXPECT_EQ(s.pureRedOrGreen, 0);
    ASSERT_GT(s.threat, 20) << "the threat lines are drawn in the warning amber";

    for (const Deficiency& d : kDeficiencies) {
        EXPECT_GE(Apart(s.threatMean, Rgb(ColourSafe::kSafe), &d.m), kApart) << d.name << ": threat and safe lines";
        EXPECT_GE(Apart(Rgb(ColourSafe::kThreat), Rgb(ColourSafe::kHostage), &d.m), kApart)
            << d.name << ": the crosshair on an enemy and on a hostage";
    }
    // The measure can tell: the game's own red and green do not pass it for everyone.
    EXPECT_LT(Apart(Rgb(Bullet::kTouchingColor), Rgb(Bullet::kClearColor), &kDeficiencies[1].m), kApart);
    std::filesystem::remove_all(dir);
}

} // namespace
