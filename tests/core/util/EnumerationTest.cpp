/*
 * Checks the lookups built on the name tables that the TOLVAR_ENUM_NAMES macros declare: listing,
 * finding by name or number, stepping to the next value, random choice, and turning values into
 * text. The enums at the top differ in what they exercise: gaps in the numbering, flags, nesting
 * inside a class, and sheer length. Lookups that find nothing return an empty optional, while
 * using a type that is not an enum throws ArgumentException at run time.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "core/util/Enumeration.h"

using namespace Tolvar::Core;

namespace EnumTests {

// The jump from 2 to 6 keeps number and position apart, so code that mixes the two up fails the
// lookups below.
enum class BodyPart { None = 0, Head = 1, Spine = 2, RightFoot = 6 };
TOLVAR_ENUM_NAMES(BodyPart, None, Head, Spine, RightFoot)

enum class Layer : unsigned { Default = 1, Water = 2, Enemy = 4 };
// Layer gets the flags macro and BodyPart does not; CheckIsEnum with true tells them apart by
// that.
TOLVAR_ENUM_NAMES(Layer, Default, Water, Enemy)
TOLVAR_ENUM_FLAGS(Layer)

struct Holder {
    enum Phase { Early = 10, Late = 20 };
    // Inside a class the tables need the IN_CLASS form of the macros. Phase is an unscoped enum,
    // so its values are written Holder::Early rather than Holder::Phase::Early.
    TOLVAR_ENUM_NAMES_IN_CLASS(Phase, Early, Late)
    enum class Mask { A = 1, B = 2 };
    TOLVAR_ENUM_NAMES_IN_CLASS(Mask, A, B)
    TOLVAR_ENUM_FLAGS_IN_CLASS(Mask)
};

// As long as the longest table the game declares (the remote settings).
enum class Wide { R0, R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12, R13, R14, R15, R16, R17, R18, R19, R20, R21, R22, R23, R24, R25, R26, R27, R28, R29, R30, R31, R32, R33, R34, R35, R36, R37, R38, R39, R40, R41, R42, R43, R44, R45, R46, R47, R48, R49, R50, R51, R52, R53, R54, R55, R56, R57, R58, R59, R60, R61, R62, R63, R64, R65, R66, R67, R68, R69, R70, R71, R72, R73, R74, R75, R76, R77, R78, R79, R80, R81, R82, R83, R84, R85, R86, R87, R88, R89, R90, R91, R92, R93, R94, R95, R96, R97, R98, R99, R100, R101, R102, R103, R104, R105, R106, R107, R108, R109, R110, R111, R112, R113, R114, R115, R116, R117, R118, R119, R120, R121, R122, R123, R124, R125, R126, R127, R128, R129 };
// The macro has to cope with 130 names in one call. The list test checks the size, the last name
// and one from the middle, so a table cut short would show.
TOLVAR_ENUM_NAMES(Wide, R0, R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11, R12, R13, R14, R15, R16, R17, R18, R19, R20, R21, R22, R23, R24, R25, R26, R27, R28, R29, R30, R31, R32, R33, R34, R35, R36, R37, R38, R39, R40, R41, R42, R43, R44, R45, R46, R47, R48, R49, R50, R51, R52, R53, R54, R55, R56, R57, R58, R59, R60, R61, R62, R63, R64, R65, R66, R67, R68, R69, R70, R71, R72, R73, R74, R75, R76, R77, R78, R79, R80, R81, R82, R83, R84, R85, R86, R87, R88, R89, R90, R91, R92, R93, R94, R95, R96, R97, R98, R99, R100, R101, R102, R103, R104, R105, R106, R107, R108, R109, R110, R111, R112, R113, R114, R115, R116, R117, R118, R119, R120, R121, R122, R123, R124, R125, R126, R127, R128, R129)

} // namespace EnumTests

using namespace EnumTests;

namespace {

// Returns the message of an ArgumentException, or a placeholder if nothing was thrown. The table
// in CheckIsEnumNamesTheType uses the placeholder as the expected text for types that pass.
template <class F>
std::string ArgumentMessage(F&& f) {
    try {
        f();
    } catch (const ArgumentException& e) {
        return e.what();
    }
    return "<no exception>";
}

TEST(Enumeration, ListsValuesInDeclarationOrder) {
    EXPECT_EQ(Enumeration<BodyPart>::GetList(),
              (std::vector<BodyPart>{BodyPart::None, BodyPart::Head, BodyPart::Spine, BodyPart::RightFoot}));
    EXPECT_EQ(Enumeration<Holder::Phase>::GetList(), (std::vector<Holder::Phase>{Holder::Early, Holder::Late}));
    auto wide = Enumeration<Wide>::GetList();
    ASSERT_EQ(wide.size(), 130u);
    EXPECT_EQ(EnumName(wide.back()), "R129");
    EXPECT_EQ(Enumeration<Wide>::GetEnum("R77"), Wide::R77);
}

TEST(Enumeration, NameLookupsTrimOnlyWhenConverting) {
    // IsNameExists compares the text exactly, while GetEnum first strips spaces, tabs and line
    // ends from both sides. So " Head" does not exist as a name, yet "  Head " converts. Upper and
    // lower case matter to both.
    EXPECT_TRUE(Enumeration<BodyPart>::IsNameExists("Head"));
    EXPECT_FALSE(Enumeration<BodyPart>::IsNameExists(" Head"));
    EXPECT_FALSE(Enumeration<BodyPart>::IsNameExists("head"));

    EXPECT_EQ(Enumeration<BodyPart>::GetEnum("  Head "), BodyPart::Head);
    EXPECT_EQ(Enumeration<BodyPart>::GetEnum("\tSpine\n"), BodyPart::Spine);
    EXPECT_EQ(Enumeration<BodyPart>::GetEnum(""), std::nullopt);
    EXPECT_EQ(Enumeration<BodyPart>::GetEnum("   "), std::nullopt);
    EXPECT_EQ(Enumeration<BodyPart>::GetEnum("head"), std::nullopt);
    // Only the ends are trimmed. The space in the middle stays, and no name matches the whole
    // text.
    EXPECT_EQ(Enumeration<BodyPart>::GetEnum("Head Spine"), std::nullopt);
}

TEST(Enumeration, NumberLookupAndNext) {
    // The argument is the enumerator's number, not its position: 6 finds RightFoot in a table of
    // four, and 3, which is RightFoot's position, finds nothing.
    EXPECT_EQ(Enumeration<BodyPart>::GetEnum(6), BodyPart::RightFoot);
    EXPECT_EQ(Enumeration<BodyPart>::GetEnum(3), std::nullopt);
    EXPECT_EQ(Enumeration<Holder::Phase>::GetEnum(20), Holder::Late);

    EXPECT_EQ(Enumeration<BodyPart>::Next(BodyPart::None), BodyPart::Head);
    EXPECT_EQ(Enumeration<BodyPart>::Next(BodyPart::Spine), BodyPart::RightFoot);
    // Next follows the table rather than adding one, and it does not wrap: the last value returns
    // itself. A number outside the table, such as 42, gives the first entry.
    EXPECT_EQ(Enumeration<BodyPart>::Next(BodyPart::RightFoot), BodyPart::RightFoot);
    EXPECT_EQ(Enumeration<BodyPart>::Next(static_cast<BodyPart>(42)), BodyPart::None);
    EXPECT_EQ(ArgumentMessage([] { Enumeration<int>::Next(3); }), "Argument int is not an Enum");
}

TEST(Enumeration, RandomValuesCoverTheTableAndHonourThePredicate) {
    std::set<BodyPart> seen;
    // If the four values are equally likely, the chance that 400 draws miss a given one is 0.75 to
    // the power 400, so a failure here points to a value that cannot be drawn.
    for (int i = 0; i < 400; ++i) seen.insert(Enumeration<BodyPart>::GetRandom());
    EXPECT_EQ(seen.size(), 4u);

    auto onlyHead = [](BodyPart p) { return p == BodyPart::Head; };
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Enumeration<BodyPart>::GetRandom(onlyHead), BodyPart::Head);
    // A predicate that accepts nothing gives an empty result instead of drawing without end.
    EXPECT_EQ(Enumeration<BodyPart>::GetRandom([](BodyPart) { return false; }), std::nullopt);

    // With a source of the caller's, a seed repeats the draws.
    Engine::RandomSource a(7), b(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Enumeration<Wide>::GetRandom(a), Enumeration<Wide>::GetRandom(b));
}

TEST(EnumExtensions, CheckIsEnumNamesTheType) {
    struct Case {
        std::string message;
        std::string expected;
    };
    for (const Case& c : {
             // The template argument is the type under test, and true also demands flags. The
             // messages are collected while the list is being built, so the loop only compares
             // text. The type name in a message includes its namespace.
             Case{ArgumentMessage([] { EnumExtensions::CheckIsEnum<int>(false); }), "Type 'int' is not an enum"},
             Case{ArgumentMessage([] { EnumExtensions::CheckIsEnum<BodyPart>(true); }),
                  "Type 'EnumTests::BodyPart' doesn't have the 'Flags' attribute"},
             Case{ArgumentMessage([] { EnumExtensions::CheckIsEnum<BodyPart>(false); }), "<no exception>"},
             Case{ArgumentMessage([] { EnumExtensions::CheckIsEnum<Layer>(true); }), "<no exception>"},
             Case{ArgumentMessage([] { EnumExtensions::CheckIsEnum<Holder::Mask>(true); }), "<no exception>"},
         })
        EXPECT_EQ(c.message, c.expected);

    // 2 | 4 is 6, which no enumerator has; the result is still a Layer holding that number.
    EXPECT_EQ(Layer::Water | Layer::Enemy, static_cast<Layer>(6));
    EXPECT_EQ((Holder::Mask::A | Holder::Mask::B) & Holder::Mask::B, Holder::Mask::B);
}

TEST(EnumNames, TextOfValues) {
    EXPECT_EQ(ToText(BodyPart::Spine), "Spine");
    EXPECT_EQ(ToText(Holder::Late), "Late");
    EXPECT_EQ(ToText(static_cast<BodyPart>(42)), "42");  // no entry: its number
    EXPECT_EQ(EnumName(static_cast<BodyPart>(42)), "");
    auto pairs = EnumNamePairs<BodyPart>();
    ASSERT_EQ(pairs.size(), 4u);
    // A pair holds the number first and then the name, in table order, so index 3 carries the
    // number 6.
    EXPECT_EQ(pairs[3], (std::pair<long long, std::string>{6, "RightFoot"}));
}

} // namespace
