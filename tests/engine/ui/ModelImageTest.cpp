// The interface's 3D viewport: what it takes out of the world and how it frames it.
#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ModelImage.h"
#include "UiFixture.h"

using namespace UiTest;

using ModelImageTest = UiFixture;

namespace {

/// A box mesh of `scale` at `position` under `parent`.
MeshRenderer* Box(GameObject* parent, glm::vec3 position, glm::vec3 scale) {
    GameObject* go = GameObject::Create("Box", parent->transform());
    go->transform()->SetLocalPosition(position);
    auto* r = go->AddComponent<MeshRenderer>();
    r->mesh = PrimitiveType::Box;
    r->meshScale = scale;
    return r;
}

} // namespace

TEST_F(ModelImageTest, ItsModelsLeaveTheWorldAndAreFramedTightlyFromAnyTurn) {
    GameObject* canvas = MakeCanvas();
    RectTransform* rect = MakeRect("Viewport", canvas, {200, 100});
    auto* view = rect->gameObject()->AddComponent<ModelImage>();
    view->padding = 0.0f;
    MeshRenderer* wide = Box(rect->gameObject(), {10, 0, 0}, {2, 1, 1});
    wide->gameObject()->AddComponent<BoxCollider>();
    MeshRenderer* hidden = Box(rect->gameObject(), {100, 0, 0}, {1, 1, 1});
    hidden->gameObject()->SetActive(false);
    view->Adopt();

    EXPECT_EQ(wide->gameObject()->layer(), ModelImage::kLayer);
    EXPECT_FALSE(wide->GetComponent<BoxCollider>()->enabled()) << "a picture stops no bullet";
    ASSERT_EQ(view->Meshes().size(), 1u) << "a hidden part is not drawn";

    glm::vec3 lo, hi;
    wide->WorldBounds(lo, hi);
    const glm::vec3 half = (hi - lo) * 0.5f;   // the canvas may scale what is under it
    ASSERT_GT(half.x, half.y);

    // Facing the viewer: looking down -Z at the box's middle, its width filling a 2:1 rectangle.
    CameraView v;
    ASSERT_TRUE(view->Framing(2.0f, v));
    EXPECT_TRUE(v.orthographic);
    const glm::vec3 forward = v.rotation * glm::vec3(0, 0, 1);
    EXPECT_NEAR(forward.z, -1.0f, 1e-5f);
    const glm::vec3 centre = wide->transform()->position();
    EXPECT_NEAR(v.position.x, centre.x, 1e-4f);
    EXPECT_NEAR(v.position.y, centre.y, 1e-4f);
    EXPECT_GT(v.position.z, centre.z) << "in front of the model";
    EXPECT_NEAR(v.orthographicSize, half.x / 2.0f, 1e-4f);
    EXPECT_EQ(v.cullingMask, 1u << ModelImage::kLayer);
    EXPECT_FLOAT_EQ(v.background.a, 0.0f) << "the interface shows round the model";

    // Turned a quarter, the box shows its narrow side: the height decides.
    view->yaw = 90.0f;
    ASSERT_TRUE(view->Framing(2.0f, v));
    EXPECT_NEAR(v.orthographicSize, half.y, 1e-4f);
    ASSERT_TRUE(view->Framing(0.5f, v));
    EXPECT_NEAR(v.orthographicSize, half.z / 0.5f, 1e-4f) << "a tall rectangle: the depth across it";

    // Drawn in the interface's order as a model command, and not at all without a model.
    std::vector<UIDrawCommand> list;
    UISystem::Get().BuildDrawList(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, UIDrawCommand::Kind::Model);
    EXPECT_EQ(list[0].source, view);
    wide->gameObject()->SetActive(false);
    EXPECT_FALSE(view->Framing(1.0f, v));
}
