// The bot finds its way by the names and tags of scene objects (SceneNames.h):
// every one must stand in the shipped game scene, or in the templates it
// instantiates, so renaming a button or a view there fails here by name
// instead of leaving the bot quietly blind.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "app/autoplay/SceneNames.h"
#include "engine/anim/HumanBones.h"

namespace {

namespace N = Evade::SceneNames;

std::string ContentDir() {
    const char* dir = std::getenv("EVADE_CONTENT_DIR");
    return dir && *dir ? dir : EVADE_DEFAULT_CONTENT_DIR;
}

/// The names and tags of every object in a scene or template file and in the
/// templates it instantiates, followed all the way down.
struct Found {
    std::set<std::string> names, tags, files;

    void Read(const std::string& path) {
        if (!files.insert(path).second) return;
        std::ifstream in(path);
        ASSERT_TRUE(in) << "cannot read " << path;
        const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
        ASSERT_FALSE(doc.is_discarded()) << path << " is not JSON";
        Walk(doc);
    }

    void Walk(const nlohmann::json& j) {
        if (j.is_array()) {
            for (const auto& each : j) Walk(each);
            return;
        }
        if (!j.is_object()) return;
        if (j.contains("name") && j["name"].is_string()) names.insert(j["name"].get<std::string>());
        // A ragdoll tags the parts it makes with its partTag.
        for (const char* key : {"tag", "partTag"})
            if (j.contains(key) && j[key].is_string()) tags.insert(j[key].get<std::string>());
        if (j.contains("Template") && j["Template"].is_string())
            Read(ContentDir() + "/resources/" + j["Template"].get<std::string>() + ".json");
        for (const auto& [key, value] : j.items()) Walk(value);
    }

    bool NameStartsWith(const std::string& prefix) const {
        for (const std::string& n : names)
            if (n.rfind(prefix, 0) == 0) return true;
        return false;
    }
};

TEST(AutoplaySceneNames, EveryNameTheBotLooksForIsInTheGameScene) {
    Found scene;
    scene.Read(ContentDir() + "/scenes/" + N::kGameScene + ".json");
    ASSERT_GT(scene.files.size(), 1u) << "the game scene instantiates its screens";
    for (const char* name : {N::kViewGameFinished, N::kViewGameOver, N::kViewGameOverHostage, N::kButtonNextLevel,
                             N::kButtonFinishedNoThanks, N::kButtonNoThanks, N::kButtonTryAgain, N::kCrosshair,
                             N::kButtonGiftTake, N::kButtonClaimSliding, N::kButtonClaimRotating, N::kButtonClaimCards,
                             N::kButtonClaimCardsStraight, N::kButtonStoreWeapons,
                             N::kButtonMarket, N::kViewMarket})
        EXPECT_TRUE(scene.names.count(name)) << "no object named \"" << name << "\" in the game scene or its templates";
    EXPECT_TRUE(scene.NameStartsWith(N::kButtonClaimPrefix)) << "no claim button (" << N::kButtonClaimPrefix << "…)";
    for (const char* tag : {N::kTagHead, N::kTagSpine, N::kTagRightHand, N::kTagLeftHand, N::kTagRightFoot,
                            N::kTagLeftFoot})
        EXPECT_TRUE(scene.tags.count(tag)) << "no control point tagged \"" << tag << "\" in the game scene";
}

TEST(AutoplaySceneNames, TheRagdollPartsTheBotAimsAtAreInTheLevels) {
    // A level brings the enemies and hostages; the first one has both.
    Found level;
    level.Read(ContentDir() + "/resources/Levels/Level1.json");
    for (const char* tag : {N::kTagRagdollEnemy, N::kTagRagdollHostage})
        EXPECT_TRUE(level.tags.count(tag)) << "no ragdoll part tagged \"" << tag << "\" in Levels/Level1";
    // The ragdoll's parts are the rig's bones, named after them.
    EXPECT_EQ(Engine::HumanBoneFromName(N::kHeadPart), Engine::HumanBone::Head)
        << "the rig has no bone named \"" << N::kHeadPart << "\"";
}

} // namespace
