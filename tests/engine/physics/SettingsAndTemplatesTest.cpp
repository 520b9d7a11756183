// The physics project table, and physics components built from templates.
#include "PhysicsFixture.h"

#include <nlohmann/json.hpp>

#include "engine/physics/PhysicsSettings.h"
#include "engine/platform/FileSystem.h"
#include "engine/platform/Log.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Template.h"

using namespace physics_test;

namespace {

// Tests here give names to layers, and LayerMask holds those names statically, so they would
// outlive the test that applied them.
class PhysicsTable : public PhysicsTest {
protected:
    void TearDown() override {
        // Only 8 to 31 are cleared, because the layers below hold engine names such as "Ignore
        // Raycast", which a table may not replace. A name left behind could make a later lookup
        // succeed when the test expects -1.
        for (int i = 8; i < 32; ++i) LayerMask::SetLayerName(i, "");
        PhysicsTest::TearDown();
    }
};

} // namespace

TEST_F(PhysicsTable, TheShippedProjectTableNamesLayersAndFillsTheMatrix) {
    std::string error;
    ASSERT_TRUE(PhysicsSettings::LoadProjectTable(&error)) << error;
    int player = LayerMask::NameToLayer("Player");
    int ragdoll = LayerMask::NameToLayer("PlayerRagdoll");
    int bullet = LayerMask::NameToLayer("Bullet");
    // An unknown name gives -1, so this checks both that the table named the layer and that it
    // lies above the engine's own. It must stop the test, since `player` is a shift count further
    // down.
    ASSERT_GE(player, 8);
    ASSERT_GE(ragdoll, 8);
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(player, ragdoll));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(bullet, ragdoll));   // bullets must reach the body
    // The mask is one bit per named layer: layers 8 and 10 would give 256 | 1024 = 1280.
    EXPECT_EQ(LayerMask::GetMask({"Player", "Bullet"}).value, (1u << player) | (1u << bullet));
}

TEST_F(PhysicsTable, ABadTableIsRefusedWholeWithItsPath) {
    // Each message starts with the file name and the path of the offending value. In
    // /ignoreCollisions/0/1 the 0 is the first pair and the 1 its second name.
    struct Case {
        const char* json;
        const char* message;
    } cases[] = {
        {R"({"layers": {"40": "Far"}})", "t.json: /layers/40: a layer number is 0 to 31"},
        {R"({"layers": {"x": "Far"}})", "t.json: /layers/x: a layer number is 0 to 31"},
        {R"({"layers": {"8": ""}})", "t.json: /layers/8: expected a non-empty name"},
        {R"({"layers": {"2": "Mine"}})", "t.json: /layers/2: layer 2 is the engine's \"Ignore Raycast\""},
        {R"({"layers": {"8": "A", "9": "A"}})", "t.json: /layers/9: the name \"A\" is already layer 8"},
        {R"({"ignoreCollisions": [["Default", "Nope"]]})", "t.json: /ignoreCollisions/0/1: unknown layer \"Nope\""},
        {R"({"ignoreCollisions": [["Default"]]})", "t.json: /ignoreCollisions/0: expected a pair of layer names"},
        {R"({"gravity": [0, "down", 0]})", "t.json: /gravity: expected three finite numbers"},
        {R"({"gravityy": [0, -1, 0]})", "t.json: /gravityy: unknown key"},
        {R"({"queriesHitTriggers": 1})", "t.json: /queriesHitTriggers: expected true or false"},
    };
    for (auto& c : cases) {
        std::string error;
        // A good first part must not be applied when a later part is bad.
        auto table = nlohmann::json::parse(c.json);
        // Creates "layers" where the case has none. Object keys are sorted as text, so "20" comes
        // before "40", "8" and "x"; code that applied entries while walking them would already
        // have named layer 20 when it met the bad one.
        table["layers"]["20"] = "Applied";
        EXPECT_FALSE(PhysicsSettings::Apply(table, "t.json", &error)) << c.json;
        // Finding the message at position 0 makes this a prefix test, so more text may follow it.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_EQ(LayerMask::NameToLayer("Applied"), -1) << c.json;
    }
    // The error string is optional; a missing file still returns false.
    EXPECT_FALSE(PhysicsSettings::LoadFile("/nonexistent/physics.json"));
}

TEST_F(PhysicsTable, AGoodTableAppliesGravityTriggersAndReplacesTheMatrix) {
    Physics::IgnoreLayerCollision(3, 3);   // not in the table: collides again afterwards
    std::string error;
    ASSERT_TRUE(PhysicsSettings::Apply(nlohmann::json::parse(R"({
        "layers": {"8": "Walker", "9": "Ghost"},
        "ignoreCollisions": [["Ghost", "Walker"], ["Ghost", "Default"]],
        "gravity": [0, -3, 0],
        "queriesHitTriggers": false
    })"), "t.json", &error)) << error;
    // The pairs use names that the same table introduces, so the layers must be known before the
    // pairs are resolved.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    // The table lists Ghost (9) before Default (0) and this asks in the other order: the matrix is
    // symmetric.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(0, 9));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
    EXPECT_EQ(Physics::gravity(), glm::vec3(0, -3, 0));
    EXPECT_FALSE(Physics::queriesHitTriggers());
}

TEST_F(PhysicsTable, TemplatesBuildCollidersAndBodiesWithTheirFields) {
    std::string error;
    auto t = Template::Parse(R"({
        "name": "Crate",
        "components": [
            {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0]},
            {"type": "Rigidbody", "mass": 0, "useGravity": false, "constraints": "FreezeRotation"}
        ],
        "children": [
            {"name": "Sensor", "components": [{"type": "SphereCollider", "radius": 3, "isTrigger": true}]},
            {"name": "Pole", "components": [{"type": "CapsuleCollider", "radius": 0.2, "height": 3, "direction": 2,
                                              "enabled": false}]}
        ]
    })", "crate.json", &error);
    ASSERT_TRUE(t) << error;
    // Nothing of a template is in the world.
    RaycastHit hit;
    // A crate standing at the origin would span y 0 to 1 and be hit by this ray, so a miss shows
    // that parsing alone creates no collider.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0.5f, -10}, {0, 0, 1}), hit));

    // Capturing starts before Instantiate, because the mass warning checked below is logged while
    // the components are built.
    LogCapture log;
    GameObject* crate = Instantiate(*t, glm::vec3(0, 0, 5), glm::quat(1, 0, 0, 0));
    ASSERT_TRUE(crate);
    // The box centre is (0, 0.5, 5), so it spans x -1 to 1 and its near face is at z 4.5, 14.5
    // from the start. At x 0.9 the ray would miss a box only 1 wide. Triggers are ignored because
    // the Sensor sphere of radius 3 would be hit first.
    ASSERT_TRUE(Physics::Raycast(Ray({0.9f, 0.5f, -10}, {0, 0, 1}), hit, 100, Physics::AllLayers(),
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject(), crate);
    EXPECT_NEAR(hit.distance, 14.5f, 1e-3f);
    EXPECT_EQ(crate->GetComponent<Rigidbody>()->constraints(), RigidbodyConstraints::FreezeRotation);
    // A mass of 0 is raised to the minimum with a warning instead of failing the template.
    EXPECT_EQ(crate->GetComponent<Rigidbody>()->mass(), Rigidbody::kMinMass);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Rigidbody on 'Crate': mass 0"));
    // The trigger child moves with the crate's body and is seen by queries that want triggers.
    auto found = Physics::OverlapSphere({0, 0, 7.5f}, 0.1f);
    // The Sensor reaches z 8 and the box ends at z 5.5, so the sphere at z 7.5 touches the Sensor
    // alone. The size is asserted first because found[0] is read next.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetName(), "Sensor");
    // The Sensor has no Rigidbody of its own, so the body is found on its parent.
    EXPECT_EQ(found[0]->attachedRigidbody(), crate->GetComponent<Rigidbody>());
    // The disabled pole is not there until enabled.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 6.4f}, {1, 0, 0}), hit, 100, Physics::AllLayers(),
                                  QueryTriggerInteraction::Ignore));
    crate->transform()->Find("Pole")->GetComponent<CapsuleCollider>()->SetEnabled(true);
    // Direction 2 lays the pole along z: half its height of 3 carries it from z 5 to 6.5, past the
    // ray at 6.4. Standing upright it would reach only z 5.2, its radius, and be missed.
    ASSERT_TRUE(Physics::Raycast(Ray({-5, 0, 6.4f}, {1, 0, 0}), hit, 100, Physics::AllLayers(),
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->GetName(), "Pole");
}
