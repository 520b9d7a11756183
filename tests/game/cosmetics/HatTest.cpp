#include "game/cosmetics/Hat.h"

#include <gtest/gtest.h>

#include "core/util/EnumNames.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Resources.h"
#include "game/GameRunFixture.h"

namespace {

class HatTest : public GameRunTest {
protected:
    /// A holder with models named `names`, each a kinematic body with a box.
    Hat* Holder(std::initializer_list<const char*> names) {
        // The object stays inactive until the models exist and HatParent is set, so the Hat wakes
        // with its parent in place. Activating earlier would wake it with nothing to choose from.
        Engine::GameObject* go = Engine::GameObject::Create("Accessories");
        go->SetActive(false);
        Hat* hat = go->AddComponent<Hat>();
        Engine::Transform* parent = Engine::GameObject::Create("HatHolder", go->transform())->transform();
        for (const char* name : names) {
            Engine::GameObject* model = Engine::GameObject::Create(name, parent);
            // Kinematic bodies stay where their parent puts them. A knock is then visible as a
            // change of this flag.
            model->AddComponent<Engine::Rigidbody>()->SetIsKinematic(true);
            model->AddComponent<Engine::BoxCollider>();
        }
        hat->HatParent.Reset(parent);
        go->SetActive(true);
        return hat;
    }
    static std::vector<std::string> Shown(const Hat* hat) {
        std::vector<std::string> shown;
        // Looks at the direct children only and keeps their order. activeSelf is the model's own
        // switch, so an inactive ancestor would not hide a shown model from this list.
        for (Engine::Transform* child : hat->HatParent->children())
            if (child->gameObject()->activeSelf()) shown.push_back(child->gameObject()->name());
        return shown;
    }
};

TEST_F(HatTest, TheHatNamedAfterTheTypeIsShownAnUnknownOneFallsBackToTheFirst) {
    Hat* hat = Holder({"WitchHat", "CowboyHat2", "Paperbag"});
    struct Case {
        HatType type;
        std::vector<std::string> shown;
        bool worn;
    };
    // The rows share one Hat, so each also tests the change from the row before. None comes last
    // on purpose: the knock after the loop needs a holder with nothing worn.
    const Case cases[] = {
        {HatType::CowboyHat2, {"CowboyHat2"}, true},
        {HatType::Paperbag, {"Paperbag"}, true},
        {HatType::JesterHat, {"WitchHat"}, true},   // no model of that name
        {HatType::None, {}, false},
    };
    for (const Case& c : cases) {
        hat->SetHat(c.type);
        EXPECT_EQ(Shown(hat), c.shown) << Tolvar::Core::EnumName(c.type);
        EXPECT_EQ(hat->isHatWore, c.worn) << Tolvar::Core::EnumName(c.type);
        EXPECT_EQ(hat->currentHatGO.Get() != nullptr, c.worn);
        EXPECT_EQ(hat->hatRigid.Get() != nullptr, c.worn);
    }
    // None worn: knocking it off does nothing to any model.
    hat->ToggleHatAttachment(false);
    // All three models are checked, not just the one worn last, since a stale reference could free
    // any of them.
    for (Engine::Transform* child : hat->HatParent->children()) {
        EXPECT_TRUE(child->gameObject()->GetComponent<Engine::Rigidbody>()->isKinematic());
        EXPECT_EQ(child->parent(), hat->HatParent.Get());
    }
}

// Two ways to have nothing to show: a parent without children, and no parent at all. Neither may
// end with isHatWore set.
TEST_F(HatTest, AHolderWithoutModelsOrWithoutAParentDoesNothing) {
    Hat* empty = Holder({});
    empty->SetHat(HatType::CowboyHat2);
    EXPECT_FALSE(empty->isHatWore);
    EXPECT_EQ(empty->currentHatGO.Get(), nullptr);
    // Nothing is expected of this call beyond returning, as there is no body to free.
    empty->ToggleHatAttachment(false);

    // This object is active from the start and its HatParent is never assigned, so both setters
    // meet an empty reference.
    Engine::GameObject* go = Engine::GameObject::Create("NoHolder");
    Hat* none = go->AddComponent<Hat>();
    none->SetHat(HatType::CowboyHat2);
    none->SetGlasses(GlassesType::HeartSunglasses);
    EXPECT_EQ(none->CurrentHatType, HatType::CowboyHat2) << "the type is kept for when a holder comes";
    EXPECT_FALSE(none->isHatWore);
}

TEST_F(HatTest, AHatKnockedOffTwiceGetsOneImpulseAndStaysOff) {
    Hat* hat = Holder({"CowboyHat2"});
    hat->SetHat(HatType::CowboyHat2);
    // Kept in a local so that the later checks follow this same body, whatever the hat does with
    // its own reference after the knock.
    Engine::Rigidbody* body = hat->hatRigid.Get();
    ASSERT_NE(body, nullptr);
    // No frame runs from here to the end of the test, so gravity adds nothing and the knock alone
    // can change the velocity. That is also why the exact comparison further down holds.
    const glm::vec3 before = body->velocity();
    hat->ToggleHatAttachment(false);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_EQ(body->transform()->parent(), nullptr) << "unparented, world placement kept";
    const glm::vec3 once = body->velocity();
    EXPECT_GT(glm::length(once - before), 0.1f);
    hat->ToggleHatAttachment(false);
    EXPECT_EQ(body->velocity(), once) << "the second knock finds it already loose";
    // Asking for the type that was just knocked off is the hardest case, because the matching
    // model still exists but hangs loose.
    hat->SetHat(HatType::CowboyHat2);
    EXPECT_EQ(body->transform()->parent(), nullptr) << "switching does not put a loose hat back on";
}

TEST_F(HatTest, ModelsAreLoadedOnceOntoTheHeadOfTheRig) {
    Engine::GameObject* character = Engine::GameObject::Create("Character");
    Engine::HumanoidRig* rig = character->AddComponent<Engine::HumanoidRig>();
    Hat* hat = Hat::AddToCharacter(character);
    Frames(1);
    hat->SetHat(HatType::CowboyHat2);
    hat->SetGlasses(GlassesType::HeartSunglasses);
    // The repeated request is the point: a second load would leave two children under HatParent,
    // where one is expected below.
    hat->SetHat(HatType::CowboyHat2);
    // The bone comes from the rig itself, so the test checks attachment to whatever transform the
    // rig calls its head.
    Engine::Transform* head = rig->GetBone(Engine::HumanBone::Head);
    ASSERT_NE(head, nullptr);
    ASSERT_EQ(hat->HatParent->parent(), head);
    EXPECT_EQ(hat->GlassesParent->parent(), head);
    ASSERT_EQ(hat->HatParent->childCount(), 1u);
    EXPECT_EQ(hat->currentHatGO->name(), "CowboyHat2");
    EXPECT_EQ(hat->currentGlassesGO->name(), "HeartSunglasses");
    ASSERT_NE(hat->hatRigid.Get(), nullptr);
    // A worn hat has to follow the head, so its loaded body must not be simulated yet.
    EXPECT_TRUE(hat->hatRigid->isKinematic());
    EXPECT_EQ(hat->currentHatGO->layer(), Engine::LayerMask::NameToLayer("Accessory"));
}

// The content: every type but None has a model of its name that loads, a body
// to fall with and something to see.
TEST_F(HatTest, EveryHatAndGlassesTypeHasAModel) {
    // A failed ASSERT returns from this lambda only, so one missing model does not keep the
    // remaining types from being checked.
    const auto check = [](const std::string& folder, std::string_view name) {
        const std::string path = folder + "/" + std::string(name);
        std::string error;
        const auto t = Engine::Resources::Load(path, &error);
        ASSERT_NE(t, nullptr) << path << ": " << error;
        Engine::GameObject* model = Engine::Instantiate(*t);
        // Other code finds models by enum name, so the copy must carry exactly the name it was
        // loaded by.
        EXPECT_EQ(model->name(), name);
        EXPECT_NE(model->GetComponent<Engine::Rigidbody>(), nullptr) << path;
        EXPECT_NE(model->GetComponent<Engine::Collider>(), nullptr) << path;
        EXPECT_GE(model->GetComponentsInChildren<Engine::MeshRenderer>(true).size(), 3u) << path;
        // Removed at once so that the copies do not pile up over the loop.
        Engine::DestroyImmediate(model);
    };
    for (const auto& e : Tolvar::Core::EnumTable<HatType>())
        if (e.value != HatType::None) check("Hats", e.name);
    for (const auto& e : Tolvar::Core::EnumTable<GlassesType>())
        if (e.value != GlassesType::None) check("Hats/Glasses", e.name);
}

} // namespace
