/*
 * Checks the JSON template format and the cache behind Resources. Text written by WriteTemplate is
 * parsed into prototype objects, compared field by field, dumped with ToJson and read back;
 * malformed text must give an exact file and JSON path and leave no component alive. The last
 * tests follow a template through its stages: loaded, released by UnloadUnused but still parsed,
 * and dropped by ForgetParsed. Holder::alive counts prototypes too, so it shows when they are
 * really gone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "SceneTestSupport.h"
#include "engine/core/Transform.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "engine/scene/TemplateFormat.h"

using namespace Engine;
using SceneTest::Holder;
using SceneTest::Mood;
using ::testing::StartsWith;

namespace {

class Templates : public SceneTest::ContentTest {};

// Gives a value to each registered field of Holder, most of them different from the default, so a
// field that is skipped in loading shows up. The ids tie the two objects and their two Holders
// together, also forwards: "hand" and "h2" are used before they are declared.
constexpr const char* kEveryKind = R"({
  "name": "Root", "id": "root", "tag": "Player", "layer": "Enemy",
  "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
  "components": [{
    "type": "TestHolder", "id": "h", "enabled": false,
    "flag": true, "count": -7, "speed": 2.5, "label": "hi", "mood": "Angry",
    "v2": [1, 2], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "turn": [0, 0, 0.70710678, 0.70710678],
    "tint": "#FF800040", "mask": ["Enemy", "Player"], "layer": "Player",
    "numbers": [1, 2, 3], "moods": ["Sleepy", "Calm"], "switches": [true, false],
    "layers": ["Default", "Enemy"], "words": ["a", "b"],
    "target": "hand", "peer": "h2", "point": "hand", "targets": ["hand", null, "root"], "peers": ["h2", "h"],
    "spawn": "Effects/Spark"
  }],
  "children": [
    {"name": "Hand", "id": "hand", "active": false,
     "components": [{"type": "TestHolder", "id": "h2", "count": 5}]}
  ]
})";

} // namespace

TEST_F(Templates, EveryFieldKindLoadsAndDumpsBackToTheSameTemplate) {
    // The file must exist before Kinds is loaded: a reference to a missing template is rejected at
    // load, even though the template itself is read later.
    WriteTemplate("Effects/Spark", R"({"name": "Spark"})");
    WriteTemplate("Kinds", kEveryKind);
    std::string error;
    auto t = Resources::Load("Kinds", &error);
    ASSERT_TRUE(t) << error;

    GameObject* root = t->Root();
    ASSERT_TRUE(root->IsPrototype());
    EXPECT_EQ(root->tag(), "Player");
    EXPECT_EQ(root->layer(), 8);
    // A turn of 90 degrees about Y takes +Z to +X.
    EXPECT_NEAR(glm::distance(root->transform()->TransformDirection({0, 0, 1}), glm::vec3(1, 0, 0)), 0, 1e-5);
    EXPECT_EQ(root->transform()->localScale(), glm::vec3(2));
    GameObject* hand = root->transform()->GetChild(0)->gameObject();
    EXPECT_FALSE(hand->activeSelf());

    auto* h = root->GetComponent<Holder>();
    auto* h2 = hand->GetComponent<Holder>();
    ASSERT_TRUE(h && h2);
    EXPECT_FALSE(h->enabled());
    EXPECT_TRUE(h->flag);
    EXPECT_EQ(h->count, -7);
    EXPECT_FLOAT_EQ(h->speed, 2.5f);
    EXPECT_EQ(h->label, "hi");
    EXPECT_EQ(h->mood, Mood::Angry);
    EXPECT_EQ(h->v2, glm::vec2(1, 2));
    EXPECT_EQ(h->v3, glm::vec3(1, 2, 3));
    EXPECT_EQ(h->v4, glm::vec4(1, 2, 3, 4));
    // The JSON list is x, y, z, w, while glm's constructor takes w first. Read in the wrong order,
    // the same numbers would turn +X to -X instead of +Y.
    EXPECT_NEAR(glm::distance(h->turn * glm::vec3(1, 0, 0), glm::vec3(0, 1, 0)), 0, 1e-5);   // 90 degrees about Z
    // The colour is RRGGBBAA in hex: FF is 255, 80 is 128, 00 is 0 and 40 is 64, each divided by
    // 255.
    EXPECT_EQ(h->tint, Color(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f));
    EXPECT_EQ(h->mask.value, (1u << 8) | (1u << 9));
    EXPECT_EQ(h->layer, 9);
    EXPECT_EQ(h->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(h->moods, (std::vector<Mood>{Mood::Sleepy, Mood::Calm}));
    EXPECT_EQ(h->switches, (std::vector<bool>{true, false}));
    EXPECT_EQ(h->layers, (std::vector<int>{0, 8}));
    EXPECT_EQ(h->words, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(h->target.Get(), hand);
    EXPECT_EQ(h->peer.Get(), h2);
    EXPECT_EQ(h->point.Get(), hand->transform());   // an object's id gives its component of the asked type
    ASSERT_EQ(h->targets.size(), 3u);
    EXPECT_EQ(h->targets[0].Get(), hand);
    // A null entry keeps its place, so the later entries do not move up.
    EXPECT_FALSE(h->targets[1]);
    EXPECT_EQ(h->targets[2].Get(), root);
    EXPECT_EQ(h->peers[0].Get(), h2);
    EXPECT_EQ(h->peers[1].Get(), h);
    EXPECT_EQ(h->spawn.Path(), "Effects/Spark");
    EXPECT_FALSE(Resources::IsLoaded("Effects/Spark"));   // template references load on first use
    // Root() is the first use and loads the file; Path() above did not need it.
    EXPECT_EQ(h->spawn.Root()->name(), "Spark");
    EXPECT_EQ(h2->count, 5);

    // The dump is in the template format and reads back to itself.
    OrderedJson dump = ToJson(*root);
    // Layers, enumerations and colours are written back as names and text, not as the numbers held
    // in memory.
    EXPECT_EQ(dump["layer"], "Enemy");
    const OrderedJson& hj = dump["components"][0];
    EXPECT_EQ(hj["mood"], "Angry");
    EXPECT_EQ(hj["tint"], "#FF800040");
    EXPECT_EQ(hj["mask"], OrderedJson::parse(R"(["Enemy", "Player"])"));
    EXPECT_EQ(hj["spawn"], "Effects/Spark");
    // Compared with the id in the dump, not with "hand", so the test does not depend on which ids
    // the dump chooses.
    EXPECT_EQ(hj["targets"][0], dump["children"][0]["id"]);
    std::string reloadError;
    auto again = Template::FromJson(Json::parse(dump.dump()), "dump", &reloadError);
    ASSERT_TRUE(again) << reloadError;
    // Compared as text, so key order, ids and number formatting must come out the same the second
    // time as well.
    EXPECT_EQ(ToJson(*again->Root()).dump(), dump.dump());
}

TEST_F(Templates, BadTemplatesAreRejectedWithFileAndJsonPath) {
    WriteTemplate("Effects/Spark", R"({"name": "Spark"})");
    // Every case builds at least one component before it fails, so a leak would show.
    const std::string h = R"("components": [{"type": "TestHolder"}])";
    // The message leaves out the file name, which the loop puts in front. Its path counts from
    // zero, so /children/2/components/0/type is the type of the first component on the third
    // child. The two empty children before it make a wrong index visible.
    struct Case {
        const char* what;
        std::string json;
        std::string message;
    } cases[] = {
        {"unknown component type", "{" + h + R"(, "children": [{}, {}, {"components": [{"type": "Nope"}]}]})",
         R"(/children/2/components/0/type: unknown component type "Nope")"},
        {"unknown field", R"({"components": [{"type": "TestHolder", "sped": 1}]})",
         R"(/components/0/sped: unknown field "sped" of TestHolder)"},
        {"wrong type", "{" + h + R"(, "children": [{}, {}, {"components": [{"type": "TestHolder", "speed": "fast"}]}]})",
         R"(/children/2/components/0/speed: expected a number, got "fast")"},
        {"float for an integer", R"({"components": [{"type": "TestHolder", "count": 2.5}]})",
         "/components/0/count: expected an integer, got 2.5"},
        {"integer out of range", R"({"components": [{"type": "TestHolder", "count": 4294967296}]})",
         "/components/0/count: integer 4294967296 is out of range"},
        {"unknown enumeration name", R"({"components": [{"type": "TestHolder", "moods": ["Calm", "Happy"]}]})",
         R"(/components/0/moods/1: expected one of "Calm", "Angry", "Sleepy", got "Happy")"},
        {"short vector", R"({"components": [{"type": "TestHolder", "v3": [1, 2]}]})",
         "/components/0/v3: expected a list of 3 numbers, got [1,2]"},
        {"bad colour", R"({"components": [{"type": "TestHolder", "tint": "#12345"}]})",
         R"(/components/0/tint: expected a colour "#RRGGBB" or "#RRGGBBAA", got "#12345")"},
        {"dangling id", R"({"components": [{"type": "TestHolder", "targets": ["ghost"]}]})",
         R"(/components/0/targets/0: no object or component has the id "ghost")"},
        {"reference of the wrong type", "{" + h + R"(, "children": [{"name": "Child", "id": "c", "components": [{"type": "TestHolder", "peer": "c2"}]}, {"name": "Other", "id": "c2"}]})",
         R"(/children/0/components/0/peer: id "c2": object "Other" has no TestHolder)"},
        {"duplicate id", "{" + h + R"(, "id": 1, "children": [{"id": 1}]})",
         R"(/children/0/id: duplicate id "1" (first used at /id))"},
        {"bad layer name", "{" + h + R"(, "children": [{"layer": "Nowhere"}]})",
         R"(/children/0/layer: unknown layer "Nowhere")"},
        {"bad layer in a mask", R"({"components": [{"type": "TestHolder", "mask": ["Enemy", "Nowhere"]}]})",
         R"(/components/0/mask/1: unknown layer "Nowhere")"},
        {"template path leaving the content folder", R"({"components": [{"type": "TestHolder", "spawn": "Effects/../../../etc/passwd"}]})",
         R"(/components/0/spawn: invalid resource path "Effects/../../../etc/passwd": '.' and '..' may not appear)"},
        {"absolute template path", R"({"components": [{"type": "TestHolder", "spawn": "/etc/passwd"}]})",
         R"(/components/0/spawn: invalid resource path "/etc/passwd": absolute paths are not allowed)"},
        {"missing template", R"({"components": [{"type": "TestHolder", "spawn": "Effects/Missing"}]})",
         "/components/0/spawn: no template at data/resources/Effects/Missing.json"},
        {"unknown object key", "{" + h + R"(, "children": [{"nmae": "x"}]})",
         R"(/children/0/nmae: unknown key "nmae" (an object has id, name, tag)"},
        {"transform given as a component", "{" + h + R"(, "children": [{"components": [{"type": "Transform"}]}]})",
         R"(/children/0/components/0/type: the transform is given by the object's "transform" key)"},
        {"not JSON", R"({"components": [{"type": "TestHolder"}], )", "invalid JSON: parse error at line 1"},
    };
    // The cases share one file name. This works because a rejected template is not kept, so each
    // round reads the text just written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTemplate("Levels/Bad", c.json);
        std::string error;
        EXPECT_FALSE(Resources::Load("Levels/Bad", &error));
        // A prefix match: the list of allowed keys and the parser's own details may go on after
        // the expected text.
        EXPECT_THAT(error, StartsWith("data/resources/Levels/Bad.json: " + c.message));
        EXPECT_EQ(Holder::alive, 0) << "a failed load left objects behind";
        EXPECT_FALSE(Resources::IsLoaded("Levels/Bad"));
    }
}

TEST_F(Templates, ResourcePathsStayInsideTheContentFolder) {
    // The file really exists, so "../outside" has to be refused because of its form and not
    // because nothing is there.
    Write("outside.json", R"({"name": "Secret"})");   // next to resources/, not inside it
    WriteTemplate("Levels/Level1", R"({"name": "Level1"})");
    EXPECT_TRUE(Resources::Exists("Levels/Level1"));
    EXPECT_FALSE(Resources::Exists("Levels/Level2"));
    // "Levels//Level1" and "./Levels/Level1" would reach an existing file on disk but are refused
    // too, which leaves one spelling per template. The message shows that each path failed the
    // path check and not the file lookup.
    for (const char* path : {"../outside", "Levels/../../outside", "/etc/passwd", "Levels//Level1", "./Levels/Level1",
                             "Levels\\..\\..\\outside", ""}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(Resources::Exists(path));
        std::string error;
        EXPECT_FALSE(Resources::Load(path, &error));
        EXPECT_THAT(error, StartsWith("Resources: invalid resource path"));
    }
    std::string error;
    // A well-formed path with no file behind it gives a different message, which names the file
    // that was looked for.
    EXPECT_FALSE(Resources::Load("Levels/Level2", &error));
    EXPECT_EQ(error, "data/resources/Levels/Level2.json: no such template");
}

TEST_F(Templates, CacheSharesTemplatesAndUnloadUnusedReleasesWhatNothingHolds) {
    // A and B refer to each other; C stands alone.
    WriteTemplate("A", R"({"name": "A", "components": [{"type": "TestHolder", "spawn": "B"}]})");
    WriteTemplate("B", R"({"name": "B", "components": [{"type": "TestHolder", "spawn": "A"}]})");
    WriteTemplate("C", R"({"name": "C", "components": [{"type": "TestHolder"}]})");

    auto a = Resources::Load("A");
    ASSERT_TRUE(a);
    // The same shared object comes back, not an equal one parsed again.
    EXPECT_EQ(Resources::Load("A"), a);
    GameObject* copy = Instantiate(*a);
    ASSERT_TRUE(copy);
    // The copy's reference loads B; the prototypes' references close the cycle A -> B -> A.
    ASSERT_TRUE(copy->GetComponent<Holder>()->spawn.Root());
    // Asking the prototypes for their Root() makes them hold the other template. Without these two
    // calls there would be no cycle to test.
    ASSERT_TRUE(a->GetComponent<Holder>()->spawn.Root());
    ASSERT_TRUE(Resources::Load("B")->GetComponent<Holder>()->spawn.Root());
    // The result is thrown away; the cache alone keeps C loaded.
    Resources::Load("C");
    EXPECT_EQ(Resources::LoadedCount(), 3u);

    // The test's own pointer would count as a use of A and hide whether the chain from the copy is
    // followed.
    a.reset();
    // The live copy holds B, and B holds A: only C is unused.
    EXPECT_EQ(Resources::UnloadUnused(), 1u);
    EXPECT_TRUE(Resources::IsLoaded("A"));
    EXPECT_TRUE(Resources::IsLoaded("B"));
    EXPECT_FALSE(Resources::IsLoaded("C"));

    // Removes the last holder from outside the cycle. Plain reference counts would still see A and
    // B in use, so both are released only if UnloadUnused looks at what can be reached from
    // outside the cache.
    DestroyImmediate(copy);
    // Now A and B only hold each other. Released, they stay parsed until let go.
    EXPECT_EQ(Resources::UnloadUnused(), 2u);
    EXPECT_EQ(Resources::LoadedCount(), 0u);
    // All three are still parsed, including C from the earlier release; the count covers what was
    // kept, not what was loaded a moment ago.
    EXPECT_EQ(Resources::ForgetParsed(), 3u);
    EXPECT_EQ(Holder::alive, 0) << "the cycle kept its prototypes alive";
}

// A released template comes back as it was parsed, without a read of its JSON,
// until its file changes (same size or not) or it is let go explicitly.
TEST_F(Templates, AReleasedTemplateIsParsedAgainOnlyWhenItsFileChanged) {
    WriteTemplate("Levels/Level1", R"({"name": "One"})");
    // Only the raw address is kept. The shared pointer ends with this statement, so nothing holds
    // the template when UnloadUnused runs.
    Template* first = Resources::Load("Levels/Level1").get();
    ASSERT_TRUE(first);
    EXPECT_EQ(Resources::UnloadUnused(), 1u);
    EXPECT_FALSE(Resources::IsLoaded("Levels/Level1"));
    // The same address shows that the parsed object was kept and handed out again.
    EXPECT_EQ(Resources::Load("Levels/Level1").get(), first);

    struct Case {
        const char* json;
        const char* name;
    };
    // "One" and "Two" give files of equal length, so a check of the size alone would miss the
    // first change.
    const Case changes[] = {
        {R"({"name": "Two"})", "Two"},        // same size, other bytes
        {R"({"name": "Three", "components": [{"type": "TestHolder"}]})", "Three"},   // another size
    };
    for (const Case& c : changes) {
        SCOPED_TRACE(c.json);
        // Released before the file is rewritten, so the next Load has to decide whether the parsed
        // version it kept still matches the file.
        Resources::UnloadUnused();
        WriteTemplate("Levels/Level1", c.json);
        auto t = Resources::Load("Levels/Level1");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Root()->name(), c.name);
    }
    // "Three" is the one version with a Holder, and its prototype is the one alive. The pointer t
    // ended with the loop, so the release below can take effect.
    EXPECT_EQ(Holder::alive, 1);
    Resources::UnloadUnused();
    EXPECT_EQ(Holder::alive, 1) << "kept parsed";
    // One, though three versions were parsed: a changed file replaces the version kept for its
    // path.
    EXPECT_EQ(Resources::ForgetParsed(), 1u);
    EXPECT_EQ(Holder::alive, 0) << "let go";
}
