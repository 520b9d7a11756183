/*
 * Builds a player with a HumanoidRig and HumanoidSkin components, then compares the renderers each
 * skin made with the rig's shapes and the looks loaded by HumanoidLooks. One test follows two
 * skins through dressing, switching and copying, and its steps depend on the ones before. The
 * other asks for a look that does not exist. The World is one shared instance, so the fixture
 * resets it around each test.
 */
#include <gtest/gtest.h>

#include "engine/anim/HumanoidRig.h"
#include "engine/anim/HumanoidSkin.h"
#include "engine/core/World.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Instantiate.h"

using namespace Engine;

namespace {

class HumanoidSkinTest : public ::testing::Test {
protected:
    void SetUp() override { World::Get().Reset(); }
    void TearDown() override { World::Get().Reset(); }

    // Counts the parts that show; an entry whose renderer is null counts as hidden rather than
    // being dereferenced.
    static int Visible(const HumanoidSkin* s) {
        int n = 0;
        for (const auto& p : s->parts()) n += p && p->IsVisible();
        return n;
    }
    // Goes by the name prefix of the bone's direct children, whatever their visibility, so the
    // parts of a hidden skin count too.
    static int SkinObjects(Transform* bone) {
        int n = 0;
        for (Transform* c : bone->children()) n += c->gameObject()->name().rfind("Skin_", 0) == 0;
        return n;
    }
};

} // namespace

TEST_F(HumanoidSkinTest, SkinsDressTheBonesInTheirColoursAndOnlyTheActiveOneShows) {
    GameObject* player = GameObject::Create("Player");
    auto* rig = player->AddComponent<HumanoidRig>();
    GameObject* fbi = GameObject::Create("fbi_mavi", player->transform());
    GameObject* spider = GameObject::Create("spiderman", player->transform());
    // Must come before the skin is added: the empty parts list expected below depends on this
    // object never having been active.
    spider->SetActive(false);
    auto* fbiSkin = fbi->AddComponent<HumanoidSkin>();
    auto* spiderSkin = spider->AddComponent<HumanoidSkin>();

    const auto looks = HumanoidLooks::Load();
    const HumanoidLook& fbiLook = *looks->Find("fbi_mavi");
    size_t shapes = 0;
    for (const RigBone& b : rig->Definition()->bones) shapes += b.shapes.size();
    // One part for each shape of each bone, plus the extras that belong to this look alone.
    ASSERT_EQ(fbiSkin->parts().size(), shapes + fbiLook.extras.size());
    EXPECT_EQ(Visible(fbiSkin), static_cast<int>(fbiSkin->parts().size()));
    EXPECT_TRUE(spiderSkin->parts().empty()) << "a skin that never showed has made nothing yet";

    // The chest's box wears the shirt colour, on the chest bone, and moves with it.
    Transform* chest = rig->GetBone(HumanBone::Chest);
    MeshRenderer* shirt = nullptr;
    for (const auto& p : fbiSkin->parts())
        if (p->transform()->parent() == chest && p->mesh == PrimitiveType::Box && p->material.color == fbiLook.ColorOf("shirt"))
            shirt = p.Get();
    ASSERT_NE(shirt, nullptr);
    // The turn shows that the shirt follows the bone. The middle of a box's bounds stays at the
    // box's centre however it is turned, so the two centres can still be compared.
    chest->SetLocalEulerAngles({0, 0, 40});
    glm::vec3 lo, hi;
    shirt->WorldBounds(lo, hi);
    const glm::vec3 centre = chest->TransformPoint(rig->Definition()->Bone(HumanBone::Chest).shapes[0].center);
    EXPECT_LT(glm::length((lo + hi) * 0.5f - centre), 0.02f);

    // Switching skins is switching objects.
    fbi->SetActive(false);
    spider->SetActive(true);
    EXPECT_EQ(Visible(fbiSkin), 0);
    EXPECT_EQ(Visible(spiderSkin), static_cast<int>(spiderSkin->parts().size()));
    EXPECT_GT(spiderSkin->parts().size(), shapes - 1);

    // A copy dresses the copied bones with the copied meshes instead of adding more.
    const int before = SkinObjects(rig->GetBone(HumanBone::Head));
    GameObject* copy = Instantiate(player);
    ASSERT_NE(copy, nullptr);
    Transform* copyHead = copy->GetComponent<HumanoidRig>()->GetBone(HumanBone::Head);
    EXPECT_EQ(SkinObjects(copyHead), before);
    EXPECT_EQ(copy->transform()->Find("spiderman")->GetComponent<HumanoidSkin>()->parts().size(), spiderSkin->parts().size());
}

TEST_F(HumanoidSkinTest, AnUnknownLookIsReportedAndDressesNothing) {
    GameObject* go = GameObject::Create("Someone");
    go->AddComponent<HumanoidRig>();
    LogCapture log;
    auto* skin = go->AddComponent<HumanoidSkin>("no_such_look");
    EXPECT_TRUE(skin->parts().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Rigs/Looks.json has no look \"no_such_look\""));
}
