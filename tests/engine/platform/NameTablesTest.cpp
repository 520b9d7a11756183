// Every engine enumeration's names, read through the one name-table helper:
// each value has a name that leads back to it, past the end there is none, and a
// template field lists exactly the values the enumeration has.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanBones.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/ik/AimIK.h"
#include "engine/ik/FullBodyBipedIK.h"
#include "engine/input/Touch.h"
#include "engine/loop/Loop.h"
#include "engine/platform/Log.h"
#include "engine/platform/NameTables.h"
#include "engine/ragdoll/Ragdoll.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/render/RenderView.h"
#include "engine/render/Renderers.h"
#include "engine/time/Routine.h"
#include "engine/time/Scheduler.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/View.h"

using namespace Engine;

namespace {

// A dense table: the value is the index into kFruits, so the array must follow the order of the
// enumeration.
enum class Fruit { Apple, Pear };
constexpr const char* kFruits[] = {"Apple", "Pear"};
// A table of pairs, for values that need not be consecutive. High is left out of kBits so that the
// tests can look up a declared value that has no name.
enum class Bits : unsigned { None = 0, Low = 1, High = 2, Both = 3 };
constexpr std::pair<Bits, const char*> kBits[] = {{Bits::None, "None"}, {Bits::Low, "Low"}, {Bits::Both, "Both"}};
const char* FruitName(Fruit f) { return NameIn(kFruits, f); }

/// One enumeration as the tests see it: how many values it declares, and its
/// two lookups reduced to numbers.
struct Named {
    const char* type;
    // Values are taken to run from 0 to this number minus one.
    int values;
    std::string (*name)(int);
    // Gives nullopt for an unknown name, whichever style of lookup the enumeration really has.
    std::optional<int> (*from)(std::string_view);
    // The text the name function returns for a value outside the enumeration.
    const char* missing;
};

// The name function is a template argument, not a captured value, so each instantiation is an
// ordinary function whose address fits the pointer in Named.
template <class E, const char* (*NameOf)(E)>
std::string NameOfInt(int i) { return NameOf(static_cast<E>(i)); }
template <class E, std::optional<E> (*FromName)(std::string_view)>
std::optional<int> FromOptional(std::string_view n) {
    auto v = FromName(n);
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}
// Adapts lookups that return bool and fill a reference. The value is read after success alone, so
// its zero start cannot pass for a match.
template <class E, bool (*FromName)(std::string_view, E&)>
std::optional<int> FromBool(std::string_view n) {
    E v{};
    return FromName(n, v) ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
}

// Correct for enumerations that start at 0 and have no gaps: Fruit::Pear is 1, which gives 2.
template <class E>
constexpr int Count(E last) { return static_cast<int>(last) + 1; }

// Pastes the type name into its function names, so LogLevel uses LogLevelName and
// LogLevelFromName. An enumeration whose functions are named otherwise will not compile here.
#define NAMED_OPT(E, last, missing) \
    Named{#E, Count(E::last), &NameOfInt<E, &E##Name>, &FromOptional<E, &E##FromName>, missing}
#define NAMED_BOOL(E, last) Named{#E, Count(E::last), &NameOfInt<E, &E##Name>, &FromBool<E, &E##FromName>, ""}

} // namespace

TEST(NameTables, DenseAndPairTablesLookBothWays) {
    EXPECT_STREQ(NameIn(kFruits, Fruit::Pear), "Pear");
    EXPECT_STREQ(NameIn(kFruits, static_cast<Fruit>(2)), "");
    // A negative value has to be caught as well as one past the end; used directly as an index it
    // would read before the array.
    EXPECT_STREQ(NameIn(kFruits, static_cast<Fruit>(-1), "unknown"), "unknown");
    EXPECT_EQ(ValueIn<Fruit>(kFruits, "Apple"), Fruit::Apple);
    EXPECT_EQ(ValueIn<Fruit>(kFruits, "apple"), std::nullopt);
    Fruit out = Fruit::Pear;
    EXPECT_FALSE(ValueIn(kFruits, "Plum", out));
    EXPECT_EQ(out, Fruit::Pear);   // untouched on a miss

    EXPECT_STREQ(NameIn(kBits, Bits::Both), "Both");
    EXPECT_STREQ(NameIn(kBits, Bits::High), "");   // a value the table does not name
    EXPECT_EQ(ValueIn(kBits, "Low"), Bits::Low);
    EXPECT_EQ(ValueIn(kBits, "High"), std::nullopt);

    // The name function is the sole argument, so the two entries are found by asking it for names
    // rather than by reading kFruits.
    auto pairs = NamePairs(&FruitName);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].first, Fruit::Pear);
    EXPECT_STREQ(pairs[1].second, "Pear");
}

TEST(NameTables, EveryEngineEnumerationRoundTripsAndEndsWithItsTable) {
    // Each row gives the enumeration's last value. If a value is appended to an enumeration and
    // its table but not updated here, the past-the-end check below finds a real name and fails.
    const Named all[] = {
        NAMED_OPT(ClipInterpolation, Smooth, ""),
        NAMED_OPT(AnimatorUpdateMode, UnscaledTime, ""),
        NAMED_OPT(AnimatorParameterType, Trigger, ""),
        NAMED_OPT(HumanBone, RightFoot, ""),
        NAMED_OPT(RigShapeType, Capsule, ""),
        NAMED_OPT(AimChain, Custom, ""),
        NAMED_OPT(FullBodyEffector, RightFoot, ""),
        NAMED_OPT(TouchPhase, Up, "unknown"),
        NAMED_OPT(Pacing, RealTime, "unknown"),
        NAMED_OPT(LogLevel, Error, "unknown"),
        NAMED_OPT(RagdollMode, Active, ""),
        NAMED_OPT(RagdollState, Dead, ""),
        NAMED_OPT(WaitKind, Until, "unknown"),
        NAMED_OPT(UpdateSegment, SlowUpdate, "unknown"),
        NAMED_OPT(TimeMode, Unscaled, "unknown"),
        NAMED_BOOL(Ease, InOutBounce),
        NAMED_BOOL(LoopType, Incremental),
        NAMED_BOOL(RotateMode, FastBeyond360),
        NAMED_BOOL(ViewState, Hiding),
        NAMED_BOOL(CanvasScaleMode, ScaleWithScreenSize),
        NAMED_BOOL(ImageType, Filled),
        NAMED_BOOL(FillMethod, Radial360),
        NAMED_BOOL(TextAnchor, LowerRight),
        NAMED_BOOL(FontStyle, BoldAndItalic),
        NAMED_BOOL(UIEffectMode, Grayscale),
        NAMED_BOOL(SliderDirection, TopToBottom),
        NAMED_BOOL(PrimitiveType, Cone),
        NAMED_BOOL(LightType, Point),
        NAMED_BOOL(ParticleShape, Cone),
        NAMED_BOOL(ParticlePreset, HitSparks),
        NAMED_BOOL(FogMode, ExponentialSquared),
    };
    for (const Named& e : all) {
        // Adds the enumeration's name to every failure inside the loop, since all rows share the
        // same checks.
        SCOPED_TRACE(e.type);
        for (int i = 0; i < e.values; ++i) {
            const std::string name = e.name(i);
            ASSERT_FALSE(name.empty()) << "value " << i << " has no name";
            // Also catches two values sharing one name, because the lookup can lead back to just
            // one of them.
            EXPECT_EQ(e.from(name), i) << name;
        }
        EXPECT_EQ(e.name(e.values), e.missing);
        // A value below the range must give the same text as one above it.
        EXPECT_EQ(e.name(-1), e.missing);
        EXPECT_EQ(e.from(""), std::nullopt);
    }
}

TEST(NameTables, TemplateFieldsListEveryValue) {
    // Registrations build their tables from the name functions; nothing counts by hand.
    EXPECT_EQ(NamePairs(&EaseName).size(), static_cast<size_t>(kEaseCount));
    EXPECT_EQ(NamePairs(&TextAnchorName).size(), 9u);
    // Wrapped in std::string so that the text is compared; two plain character pointers would be
    // compared by address.
    EXPECT_EQ(NamePairs(&AnimatorUpdateModeName).back().second, std::string("UnscaledTime"));
    EXPECT_EQ(NamePairs(&AimChainName).size(), 3u);
    // The size is cast to int to match the type of the engine's count and avoid comparing signed
    // with unsigned.
    EXPECT_EQ(static_cast<int>(NamePairs(&HumanBoneName).size()), kHumanBoneCount);
    EXPECT_EQ(static_cast<int>(NamePairs(&FullBodyEffectorName).size()), kFullBodyEffectorCount);
}
