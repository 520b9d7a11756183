/*
 * Tests the display helpers: hiding walls between camera and player, alternating casino lights,
 * turning signs to the camera and showing the selected skin and weapon in the store's preview.
 * Most tests call the component's own method directly, so one step can be checked at a time; the
 * timed light swap runs real frames, and the preview is driven by stored preferences and
 * StorePreviewEvents. Components that read their fields on waking are built on an inactive object
 * and activated once filled.
 */
#include "game/cosmetics/Display.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/platform/Log.h"
#include "game/GameRunFixture.h"
#include "game/cosmetics/Hat.h"
#include "game/cosmetics/SkinUpdaterUI.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Utils::UserPrefs;

namespace {

using DisplayTest = GameRunTest;

// --- Walls between the camera and the player ---

struct Wall {
    Engine::GameObject* go;
    Engine::MeshRenderer* renderer;
};

// The collider sits on the root and the renderer on a child, so hiding a wall means finding the
// renderer below the object that was hit. With z = 5 the line from (0, 1, 0) to (0, 0, 10) crosses
// at y = 0.5, well inside the 4 by 4 box around y = 1.
Wall MakeWall(const char* name, float z) {
    Engine::GameObject* go = Engine::GameObject::Create(name);
    go->SetLayer(Engine::LayerMask::NameToLayer("Prop"));
    go->transform()->SetPosition({0, 1, z});
    go->AddComponent<Engine::BoxCollider>()->SetSize({4, 4, 0.2f});
    Engine::GameObject* visual = Engine::GameObject::Create("Visual", go->transform());
    return {go, visual->AddComponent<Engine::MeshRenderer>()};
}

TEST_F(DisplayTest, AWallInTheWayIsHiddenFromTheSecondFrameAndShownWhenAnotherTakesItsPlace) {
    Wall first = MakeWall("First", 5);
    Wall second = MakeWall("Second", 5);
    // Both walls stand in the same place, so only one is active at a time and there is no doubt
    // which one is in the way.
    second.go->SetActive(false);
    TransparencyInBetween* t = Engine::GameObject::Create("Camera")->AddComponent<TransparencyInBetween>();
    t->WallLayer = Engine::LayerMask::GetMask({"Prop"});
    const glm::vec3 camera(0, 1, 0), player(0, 0, 10);

    t->Step(camera, player);
    EXPECT_TRUE(first.renderer->enabled()) << "first frame: only remembered";
    t->Step(camera, player);
    EXPECT_FALSE(first.renderer->enabled()) << "second frame: hidden";
    t->Step(camera, player);
    EXPECT_FALSE(first.renderer->enabled());

    first.go->SetActive(false);
    second.go->SetActive(true);
    // This one step does two things: it shows the first wall again and only remembers the second,
    // which therefore stays visible for now.
    t->Step(camera, player);
    EXPECT_TRUE(first.renderer->enabled()) << "another wall in the way: the first is shown again";
    EXPECT_TRUE(second.renderer->enabled());

    // A wall kept off by someone else is never switched on by a wall change.
    first.go->SetActive(true);
    second.go->SetActive(false);
    first.renderer->SetEnabled(false);
    // A new component has no memory of the earlier steps, so it meets the first wall already
    // switched off and must not count it as hidden by itself.
    TransparencyInBetween* fresh = Engine::GameObject::Create("Camera2")->AddComponent<TransparencyInBetween>();
    fresh->WallLayer = t->WallLayer;
    fresh->Step(camera, player);   // remembers First, already off
    fresh->Step(camera, player);
    first.go->SetActive(false);
    second.go->SetActive(true);
    fresh->Step(camera, player);
    EXPECT_FALSE(first.renderer->enabled());
}

// --- Casino lights ---

TEST_F(DisplayTest, CasinoLightsTakeTurnsWithAnyNumberOfLights) {
    struct Case {
        std::vector<bool> before;
        std::vector<bool> after;
    };
    // The lit bulb goes out and the next one lights, with the last followed by the first. A single
    // bulb is its own successor and stays on; when none is lit, the first one is. In the last row
    // the light moves from position 1 to 2.
    const Case cases[] = {
        {{}, {}},
        {{true}, {true}},
        {{true, false}, {false, true}},
        {{false, true}, {true, false}},
        {{false, false}, {true, false}},
        {{false, true, false}, {false, false, true}},
    };
    for (const Case& c : cases) {
        Engine::GameObject* go = Engine::GameObject::Create("Casino");
        // Left inactive, so the timed swap cannot run and only the Swap call below changes the
        // bulbs.
        go->SetActive(false);
        CasinoLights* lights = go->AddComponent<CasinoLights>();
        std::vector<Engine::GameObject*> bulbs;
        for (bool on : c.before) {
            bulbs.push_back(Engine::GameObject::Create("Bulb"));
            bulbs.back()->SetActive(on);
            lights->Lights.emplace_back(bulbs.back());
        }
        lights->Swap();
        std::vector<bool> after;
        for (auto* b : bulbs) after.push_back(b->activeSelf());
        EXPECT_EQ(after, c.after) << c.before.size() << " lights";
    }
}

TEST_F(DisplayTest, CasinoLightsSwapEverySecondsOfGameTimeWhileEnabled) {
    Engine::GameObject* a = Engine::GameObject::Create("A");
    Engine::GameObject* b = Engine::GameObject::Create("B");
    b->SetActive(false);
    Engine::GameObject* go = Engine::GameObject::Create("Casino");
    go->SetActive(false);
    CasinoLights* lights = go->AddComponent<CasinoLights>();
    lights->Lights = {Engine::Ref<Engine::GameObject>(a), Engine::Ref<Engine::GameObject>(b)};
    lights->seconds = 0.5f;
    go->SetActive(true);
    // The swap is due after 0.5 seconds: 20 frames must fall short of it, and 32 in all must pass
    // it without reaching a second swap.
    Frames(20);
    EXPECT_TRUE(a->activeSelf());
    Frames(12);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(b->activeSelf());
    lights->SetEnabled(false);
    // Longer than the 32 frames that brought the first swap, so a timer still running would have
    // changed the lights.
    Frames(60);
    EXPECT_TRUE(b->activeSelf()) << "stopped with the behaviour";
}

// --- Billboards ---

TEST_F(DisplayTest, ABillboardFacesTheCameraOrTurnsItsBack) {
    const glm::quat camera = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
    FaceCamera* f = Engine::GameObject::Create("Sign")->AddComponent<FaceCamera>();
    f->Face(camera);
    // With the camera turned 30 degrees about the vertical, the sign's forward is expected at
    // about (-0.5, 0, -0.87), and at the opposite when reversed.
    EXPECT_LT(glm::length(f->transform()->forward() - camera * glm::vec3(0, 0, -1)), 1e-4f);
    f->reverseFace = true;
    // Only the forward direction is compared below, so choosing another axis must not change where
    // the sign points.
    f->axis = FaceCamera::Axis::right;
    f->Face(camera);
    EXPECT_LT(glm::length(f->transform()->forward() - camera * glm::vec3(0, 0, 1)), 1e-4f);
    EXPECT_EQ(FaceCamera::GetAxis(FaceCamera::Axis::back), glm::vec3(0, 0, -1));
    EXPECT_EQ(FaceCamera::GetAxis(static_cast<FaceCamera::Axis>(9)), glm::vec3(0, 1, 0)) << "any other value: up";
}

// --- The store's preview ---

class PreviewTest : public GameRunTest {
protected:
    SkinUpdaterUI* Preview(std::initializer_list<const char*> skins, std::initializer_list<const char*> guns) {
        Engine::GameObject* go = Engine::GameObject::Create("Preview");
        go->SetActive(false);
        SkinUpdaterUI* p = go->AddComponent<SkinUpdaterUI>();
        // New objects start active, so the preview itself has to switch off the ones that are not
        // selected.
        for (const char* s : skins) p->Skins.emplace_back(Engine::GameObject::Create(s, go->transform()));
        for (const char* g : guns) p->Guns.emplace_back(Engine::GameObject::Create(g, go->transform()));
        go->SetActive(true);
        return p;
    }
    // Reads each object's own switch, so the result does not depend on whether the parent is
    // active.
    static std::vector<std::string> Shown(const std::vector<Engine::Ref<Engine::GameObject>>& objects) {
        std::vector<std::string> shown;
        for (const auto& o : objects)
            if (o->activeSelf()) shown.push_back(o->name());
        return shown;
    }
};

TEST_F(PreviewTest, ExactlyTheSelectedSkinAndWeaponAreShownAndTheStoreMovesThem) {
    // The preferences must be stored before Preview is called, since activating the object is what
    // makes it read them.
    UserPrefs::SetSelectedChar("joker");
    UserPrefs::SetCurrentWeapon(PlayerGunType::Uzi);
    SkinUpdaterUI* p = Preview({"fbi_mavi", "joker", "batman"}, {"DesertEagle", "Uzi"});
    EXPECT_EQ(Shown(p->Skins), std::vector<std::string>{"joker"});
    EXPECT_EQ(Shown(p->Guns), std::vector<std::string>{"Uzi"});

    StorePreviewEvents::Get().SkinUpdated.Raise(PlayerType::batman);
    EXPECT_EQ(Shown(p->Skins), std::vector<std::string>{"batman"});
    Engine::LogCapture log;
    StorePreviewEvents::Get().GunUpdated.Raise(PlayerGunType::Shotgun);   // no object for it
    EXPECT_TRUE(Shown(p->Guns).empty());
    EXPECT_TRUE(log.Contains("GUN UPDATE EVENT FIRED! Shotgun"));

    // The events outlive the preview, so a subscription left behind would call into a destroyed
    // component on the next raise.
    Engine::DestroyImmediate(p->gameObject());
    StorePreviewEvents::Get().SkinUpdated.Raise(PlayerType::joker);   // nobody listens any more
}

TEST_F(PreviewTest, AnUnknownStoredSkinShowsNothingAndIsLoggedOnce) {
    UserPrefs::SetSelectedChar("no_such_skin");
    // Capturing starts before the preview is built, because the first message comes from its
    // activation.
    Engine::LogCapture log;
    SkinUpdaterUI* p = Preview({"fbi_mavi", "joker"}, {"Uzi"});
    EXPECT_TRUE(Shown(p->Skins).empty());
    // Called by hand to look up the unknown skin a second time, which must add no second message.
    // The same goes for hitman below: a valid type, but with no object in this preview.
    p->OnEnable();
    StorePreviewEvents::Get().SkinUpdated.Raise(PlayerType::hitman);
    StorePreviewEvents::Get().SkinUpdated.Raise(PlayerType::hitman);
    EXPECT_EQ(log.Count("no_such_skin"), 1u);
    EXPECT_EQ(log.Count("\"hitman\""), 1u);
}

} // namespace
