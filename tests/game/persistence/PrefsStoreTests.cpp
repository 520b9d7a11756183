/*
 * Checks the typed preference stores on their own, with no save file involved. SetPref, RemoveKey
 * and the lookups work on a live dictionary, while Length and At see the keys and values arrays,
 * which OnBeforeSerialize fills from it. A change to the dictionary therefore shows in the arrays
 * after the next OnBeforeSerialize.
 */
#include "game/persistence/Prefs.h"

#include <gtest/gtest.h>

using namespace Pellworth::LocalPreferences;

namespace {

TEST(PrefsStoreTest, DictionaryIsLiveAndTheArraysAreASnapshot) {
    PrefsInt s;
    EXPECT_EQ(s.type(), std::type_index(typeid(int32_t)));
    s.SetPref("a", 1);
    s.SetPref("b", 2);
    s.SetPref("a", 3);  // replaces in place
    EXPECT_EQ(s.Count(), 2u);
    EXPECT_EQ(s.Length(), 0u) << "no snapshot before serialisation";
    s.OnBeforeSerialize();
    EXPECT_EQ(s.keys, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(s.values, (std::vector<int32_t>{3, 2}));
    EXPECT_EQ(s.At(1).name, "b");
    EXPECT_EQ(s.At(1).value, 2);
    EXPECT_THROW(s.At(2), std::out_of_range);

    // The second snapshot replaces the first instead of adding to it, and the new key lands behind
    // the one that stayed.
    s.RemoveKey("a");
    s.SetPref("c", 4);
    s.OnBeforeSerialize();
    EXPECT_EQ(s.keys, (std::vector<std::string>{"b", "c"}));
}

TEST(PrefsStoreTest, StoreErrorsAndLookups) {
    PrefsString s;
    s.SetPref("x", std::string("v"));
    EXPECT_THROW(s.Item("missing"), std::out_of_range);
    EXPECT_THROW(s.Add("x", "w"), std::invalid_argument);
    s.SetPref("y", std::string("w"));
    EXPECT_THROW(s.ChangeKey("x", "y"), std::invalid_argument);
    EXPECT_EQ(s.Item("x"), "v") << "a refused rename changes nothing";
    EXPECT_EQ(s.ChangeKey("nope", "z"), "nope");
    EXPECT_EQ(s.ChangeKey("x", "z"), "z");
    EXPECT_EQ(s.KeyByValue(std::string("v")), "z");

    EXPECT_TRUE(s.ContainsValue(std::any(std::string("w"))));
    EXPECT_FALSE(s.ContainsValue(std::any(5))) << "a value of another type is never contained";
    EXPECT_FALSE(s.AllKeys(typeid(int)).has_value());
    EXPECT_EQ(s.AllKeys(typeid(std::string))->size(), 2u);
    EXPECT_EQ(std::any_cast<std::string>(s.GetPref("new", std::any(std::string("d")))), "d");
    EXPECT_EQ(s.Item("new"), "d") << "the default read is stored";

    std::string out;
    EXPECT_TRUE(s.TryGetValue("y", out));
    EXPECT_EQ(out, "w");
    // The store holds "z" (once "x"), "y" and "new". Two of the listed names go, the unknown one
    // is ignored, and "new" remains.
    s.RemoveKeys({"y", "z", "absent"});
    EXPECT_EQ(s.Count(), 1u);
    s.ClearAll();
    EXPECT_EQ(s.Count(), 0u);
    EXPECT_EQ(s.Length(), 0u);
}

TEST(PrefsStoreTest, FloatEqualityIsExact) {
    PrefsVector2 s;
    s.SetPref("a", glm::vec2(0.1f, 0.2f));
    EXPECT_TRUE(s.ContainsValue(glm::vec2(0.1f, 0.2f)));
    // Floats near 0.2 lie about 1.5e-8 apart, so the two literals are different values, and a
    // comparison with a tolerance would fail here.
    EXPECT_FALSE(s.ContainsValue(glm::vec2(0.1f, 0.2000001f)));
}

} // namespace
