// The one loader every animation asset goes through: read once, cached by path,
// and a file that comes round again while it is being parsed refused by name.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "AnimTestContent.h"
#include "engine/anim/AssetJson.h"

using namespace Engine;
using namespace Engine::AssetJson;

namespace {

struct Note {
    std::string text;
};

// Parses {"text": "...", "next": "Other"}: "next" loads another file through the same cache.
struct NoteLoader {
    AssetCache<Note> cache;
    int parses = 0;
    std::shared_ptr<const Note> Load(const std::string& path) {
        return cache.Load(path, [this](const Json& j, const std::string&) {
            ++parses;
            if (j.contains("fail")) throw AssetError("refused on purpose");
            if (j.contains("next")) Load(j["next"].get<std::string>());
            return std::make_shared<const Note>(Note{j.value("text", "")});
        });
    }
};

std::string ErrorOf(NoteLoader& loader, const std::string& path) {
    try {
        loader.Load(path);
    } catch (const AssetError& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(AssetCache, ReadsAFileOnceAndHandsOutTheSameAsset) {
    Testing::AnimTestContent content;
    content.Write("Notes/A", R"({"text": "a", "next": "Notes/B"})");
    content.Write("Notes/B", R"({"text": "b"})");
    NoteLoader loader;
    auto a = loader.Load("Notes/A");
    EXPECT_EQ(a->text, "a");
    EXPECT_EQ(loader.Load("Notes/A"), a);
    EXPECT_EQ(loader.Load("Notes/B")->text, "b");
    EXPECT_EQ(loader.parses, 2);   // B was parsed once, on A's behalf
    loader.cache.Clear();
    loader.Load("Notes/A");
    EXPECT_EQ(loader.parses, 4);
}

TEST(AssetCache, RefusesACycleAndForgetsAFailure) {
    Testing::AnimTestContent content;
    content.Write("Notes/Self", R"({"next": "Notes/Self"})");
    content.Write("Notes/A", R"({"next": "Notes/B"})");
    content.Write("Notes/B", R"({"next": "Notes/A"})");
    content.Write("Notes/Bad", R"({"fail": true})");
    NoteLoader loader;
    EXPECT_EQ(ErrorOf(loader, "Notes/Self"), "Notes/Self.json: included by itself");
    EXPECT_EQ(ErrorOf(loader, "Notes/A"), "Notes/A.json: included by itself");   // through B
    EXPECT_EQ(ErrorOf(loader, "Notes/Missing").find("Notes/Missing.json: file not found"), 0u);
    EXPECT_EQ(ErrorOf(loader, "Notes/Bad"), "refused on purpose");

    // Nothing failed is kept, and nothing is left marked as being loaded.
    content.Write("Notes/Bad", R"({"text": "mended"})");
    content.Write("Notes/B", R"({"text": "b"})");
    EXPECT_EQ(loader.Load("Notes/Bad")->text, "mended");
    EXPECT_NO_THROW(loader.Load("Notes/A"));
}

TEST(AssetCache, ClipBanksThatIncludeEachOtherFailWithThePath) {
    Testing::AnimTestContent content;
    content.Write("Anim/A", R"({"include": ["Anim/B"]})");
    content.Write("Anim/B", R"({"include": ["Anim/A"]})");
    try {
        ClipBank::Load("Anim/A");
        FAIL() << "a cycle of includes loaded";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("Anim/A.json: included by itself"), std::string::npos) << e.what();
    }
}
