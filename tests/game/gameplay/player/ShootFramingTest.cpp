// How the shooting cameras frame every shooting scene of the shipped levels, at
// the phone's 540x960: worked out from the cameras themselves (the shipped
// camera settings through the engine's group composer) and the characters'
// bounds, without drawing anything. The player stands at the checkpoint's
// shooter trigger, facing along it; the camera frames the living enemies'
// markers as the camera manager places and weighs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/input/Touch.h"
#include "engine/scene/Instantiate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/gameplay/enemies/EnemyRoot.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/level/LevelFlowFixture.h"
#include "game/gameplay/level/TriggerShooter.h"

namespace LevelTesting {
namespace {

// Turns boxes standing for the enemies and the player into screen rectangles and compares them
// with the picture, with each other and with the dodge countdown. PlaceMarkers fills the target
// group that the cameras frame, a camera is then brought up to date, and only after that does
// OnScreen project through it. The first test evaluates the shooting cameras one by one as still
// pictures, while the other two let the shipped main camera's brain run frame by frame across a
// switch of cameras. Each level builds its own cameras, player and group, and each checkpoint its
// own markers, which the test destroys before the next one.
constexpr int kWidth = 540, kHeight = 960;
constexpr float kEnemyHeight = 1.8f, kEnemyHalfWidth = 0.3f;
constexpr float kBossScale = 1.35f;
// The player's body from the feet: shoulders' half width, half depth, height.
constexpr glm::vec3 kPlayerHalf(0.3f, 0.9f, 0.18f);

struct Rect {
    // Starts inside out, so the first point folded in becomes both min and max. A rectangle that
    // never received a point has an area of 0.
    glm::vec2 min{1e9f}, max{-1e9f};
    // Each side is clamped on its own. Without that, an inside-out rectangle would multiply two
    // negative sides into a positive area.
    float Area() const { return std::max(0.0f, max.x - min.x) * std::max(0.0f, max.y - min.y); }
    // Rectangles that do not meet give a result with min beyond max on some axis, which Area()
    // counts as 0, so callers need no separate test for overlap.
    Rect Intersect(const Rect& o) const { return {glm::max(min, o.min), glm::min(max, o.max)}; }
};

// The screen rectangle of a box (centre of its base, half sizes, turned by `rotation`).
Rect OnScreen(const Engine::Camera& camera, glm::vec3 base, glm::vec3 half, const glm::quat& rotation) {
    Rect r;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i pick the corner: bit 0 the side in x, bit 1 the bottom or the top,
        // bit 2 the side in z. Height runs from 0 to twice half.y because the base is at the feet,
        // so i = 6 gives (-half.x, 2 * half.y, half.z).
        const glm::vec3 corner((i & 1 ? 1.0f : -1.0f) * half.x, (i & 2 ? 2.0f : 0.0f) * half.y,
                               (i & 4 ? 1.0f : -1.0f) * half.z);
        // The corner is turned about the base before it is moved into the world, so the box
        // rotates on its feet. Only x and y of the projected point go into the rectangle; the
        // depth is left out.
        const glm::vec3 s = camera.WorldToScreenPoint(base + rotation * corner);
        r.min = glm::min(r.min, glm::vec2(s));
        r.max = glm::max(r.max, glm::vec2(s));
    }
    return r;
}

// The markers as the camera manager sets them: raised for a boss, weighed down when high up.
std::vector<Engine::GameObject*> PlaceMarkers(const std::vector<EnemyRoot*>& enemies, Engine::CameraTargetGroup& targets,
                                              float raisedWeight) {
    // The caller owns the returned markers and has to destroy them once the scene is checked.
    std::vector<Engine::GameObject*> markers;
    // The group is reused for each checkpoint of a level, so the entries of the previous scene,
    // whose markers are already destroyed, must go first.
    targets.targets.clear();
    for (const EnemyRoot* e : enemies) {
        glm::vec3 p = e->transform()->position();
        p.y += e->IsBOSS ? 2.0f : 0.25f;
        Engine::GameObject* m = Engine::GameObject::Create("Marker");
        m->transform()->SetPosition(p);
        markers.push_back(m);
        // The height tested is the marker's, after the raise. An ordinary enemy standing at 0.75
        // has its marker at 1.0 and keeps full weight; one standing at 3 has it at 3.25 and gets
        // raisedWeight. A boss keeps full weight at any height.
        const bool full = e->IsBOSS || p.y <= 1.0f;
        targets.targets.push_back({Engine::Ref<Engine::Transform>(m->transform()), full ? 1.0f : raisedWeight, 0.0f});
    }
    return markers;
}

class ShootFramingTest : public LevelFlowTest {
protected:
    void SetUp() override {
        LevelFlowTest::SetUp();
        // The dodge test measures the HUD before its first ResetRun, so the size has to be set
        // here as well as inside the level loops.
        Engine::Screen::SetSize(kWidth, kHeight);
    }
};

TEST_F(ShootFramingTest, EveryShootingSceneShowsItsEnemiesLargeAndClearOfThePlayer) {
    const std::vector<std::string> shootCameras = {"ShootPistolCamera", "ShootMachineGunCamera", "ShootUziCamera"};
    // Counts the scenes really checked. The loops skip whatever does not match, so without the
    // minimum at the end the test could pass having looked at nothing.
    int scenes = 0;
    // Levels are taken from 1 upwards until the first number that does not exist, so a gap in the
    // numbering ends the run there.
    for (int n = 1; Engine::Resources::Exists("Levels/Level" + std::to_string(n)); ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        ResetRun();
        Engine::Screen::SetSize(kWidth, kHeight);
        auto cameras = Engine::Resources::Load("Cameras/GameCameras");
        ASSERT_NE(cameras, nullptr);
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr) << path;
        const Level* level = tmpl->Root()->GetComponent<Level>();
        // The weight for high enemies belongs to the level; 0.2 stands in when the root has no
        // Level component.
        const float raisedWeight = level ? level->camTargetGroupYHeight : 0.2f;

        // This camera has no brain. The test copies each virtual camera's state onto it by hand,
        // so what is judged is the camera's own framing with no blend involved.
        Engine::GameObject* main = Engine::GameObject::Create("Main Camera");
        main->SetTag("MainCamera");
        auto* camera = main->AddComponent<Engine::Camera>();
        Engine::GameObject* player = Engine::GameObject::Create("Player");
        Engine::GameObject* group = Engine::GameObject::Create("TargetGroup");
        auto* targets = group->AddComponent<Engine::CameraTargetGroup>();
        std::vector<Engine::VirtualCamera*> shots;
        for (const std::string& name : shootCameras) {
            Engine::Transform* proto = cameras->Root()->transform()->Find(name);
            ASSERT_NE(proto, nullptr) << name;
            // A copy is wired up, so the follow and look-at targets set below do not end up in the
            // loaded camera set.
            Engine::GameObject* copy = Engine::Instantiate(proto->gameObject());
            ASSERT_NE(copy, nullptr);
            auto* vc = copy->GetComponent<Engine::VirtualCamera>();
            ASSERT_NE(vc, nullptr) << name;
            // The camera is placed from the player but aimed at the group, so both have to be in
            // position before its state is updated.
            vc->follow.Reset(player->transform());
            vc->lookAt.Reset(group->transform());
            shots.push_back(vc);
        }

        // Checkpoints are read from the loaded level itself, not from an instance, so triggers and
        // enemies stand where the level places them.
        Engine::Transform* root = tmpl->Root()->transform();
        for (int c = 0; c < root->childCount(); ++c) {
            Engine::GameObject* checkpoint = root->GetChild(c)->gameObject();
            if (checkpoint->name().find("_Checkpoint") == std::string::npos) continue;
            const TriggerShooter* trigger = checkpoint->GetComponentInChildren<TriggerShooter>(true);
            const std::vector<EnemyRoot*> enemies = checkpoint->GetComponentsInChildren<EnemyRoot>(true);
            // A checkpoint without a shooter trigger or without enemies is no shooting scene and
            // is not counted.
            if (!trigger || enemies.empty()) continue;
            ++scenes;
            player->transform()->SetPositionAndRotation(trigger->transform()->position(), trigger->transform()->rotation());

            const std::vector<Engine::GameObject*> markers = PlaceMarkers(enemies, *targets, raisedWeight);

            for (Engine::VirtualCamera* vc : shots) {
                vc->InvalidateState();   // a fresh cut: no damping from the last scene
                vc->UpdateCameraState(0.0f);
                const Engine::CameraState& s = vc->State();
                // The projection below goes through this camera, so position, rotation and lens
                // must all be copied before the first OnScreen call; otherwise the rectangles
                // would belong to the previous shot.
                main->transform()->SetPositionAndRotation(s.position, s.rotation);
                camera->SetFieldOfView(s.fieldOfView);
                const Rect screen{{0, 0}, {kWidth, kHeight}};
                const Rect body = OnScreen(*camera, player->transform()->position(), kPlayerHalf, player->transform()->rotation());
                for (const EnemyRoot* e : enemies) {
                    const float k = e->IsBOSS ? kBossScale : 1.0f;
                    // OnScreen takes half sizes, hence the 0.5 on the height. An ordinary enemy is
                    // a box 0.6 wide and 1.8 high; a boss, at 1.35 times that, is 0.81 wide and
                    // 2.43 high.
                    const glm::vec3 half(kEnemyHalfWidth * k, kEnemyHeight * k * 0.5f, kEnemyHalfWidth * k);
                    const Rect r = OnScreen(*camera, e->transform()->position(), half, e->transform()->rotation());
                    SCOPED_TRACE(path + " " + checkpoint->name() + " " + e->gameObject()->name() + " by " +
                                 vc->gameObject()->name());
                    // The share of the enemy's rectangle inside the picture. One 40 by 100 pixels
                    // with 2 pixels past the edge scores 0.95 and passes; with 6 pixels past it
                    // scores 0.85 and fails. The floor on the divisor avoids dividing by zero, and
                    // a rectangle without area scores 0 and fails.
                    const float shown = r.Intersect(screen).Area() / std::max(r.Area(), 1e-3f);
                    EXPECT_GE(shown, 0.9f) << "on the screen";
                    // Measured on the whole rectangle, not the part on the screen; 24 pixels is a
                    // fortieth of the picture's height.
                    EXPECT_GE(r.max.y - r.min.y, 24.0f) << "tall enough to aim at";
                    // Compares flat rectangles without asking which is nearer. If the body
                    // overlaps a 40 pixel wide enemy by 10 pixels over its full height, the share
                    // is 0.25 and passes; 20 pixels give 0.5 and fail.
                    EXPECT_LE(r.Intersect(body).Area() / std::max(r.Area(), 1e-3f), 1.0f / 3.0f) << "hidden by the player";
                }
            }
            for (Engine::GameObject* m : markers) Engine::DestroyImmediate(m);
        }
    }
    EXPECT_GE(scenes, 70);
}

// The switch to shooting after the bullet camera, frame by frame through the
// main camera's brain, on the boss levels whose groups are the widest: from the
// first frame of the shooting camera the enemies are in the picture, large and
// clear of the player (a blend from the bullet camera behind the player's back
// showed the shoulder first).
TEST_F(ShootFramingTest, EveryFrameOfTheSwitchToShootingKeepsTheEnemiesFramed) {
    for (int n : {10, 35, 70}) {
        const std::string path = "Levels/Level" + std::to_string(n);
        ResetRun();
        Engine::Screen::SetSize(kWidth, kHeight);
        auto cameras = Engine::Resources::Load("Cameras/GameCameras");
        ASSERT_NE(cameras, nullptr);
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr) << path;
        // The shipped main camera is used here, unlike in the still test, because its brain and
        // blend settings decide what the frames after a switch look like.
        Engine::Transform* mainProto = cameras->Root()->transform()->Find("Main Camera");
        ASSERT_NE(mainProto, nullptr);
        Engine::GameObject* main = Engine::Instantiate(mainProto->gameObject());
        ASSERT_NE(main, nullptr);
        auto* camera = main->GetComponent<Engine::Camera>();
        auto* brain = main->GetComponent<Engine::CameraBrain>();
        ASSERT_TRUE(camera && brain);
        // With a cut as the default there would be no blend to guard against, and the frames
        // checked below would prove nothing about the switch.
        ASSERT_NE(brain->defaultBlendStyle, Engine::BlendStyle::Cut) << "the game blends between its cameras";
        Engine::GameObject* player = Engine::GameObject::Create("Player");
        Engine::GameObject* group = Engine::GameObject::Create("TargetGroup");
        auto* targets = group->AddComponent<Engine::CameraTargetGroup>();
        // Reports a missing camera with ADD_FAILURE and returns null, since ASSERT macros can only
        // be used in functions returning void. The caller asserts on the pointers afterwards.
        auto place = [&](const char* name, bool framesGroup) -> Engine::VirtualCamera* {
            Engine::Transform* proto = cameras->Root()->transform()->Find(name);
            Engine::GameObject* copy = proto ? Engine::Instantiate(proto->gameObject()) : nullptr;
            auto* vc = copy ? copy->GetComponent<Engine::VirtualCamera>() : nullptr;
            if (!vc) {
                ADD_FAILURE() << name << " is not a virtual camera of the shipped set";
                return nullptr;
            }
            vc->follow.Reset(player->transform());
            vc->lookAt.Reset(framesGroup ? group->transform() : player->transform());
            // Copies start inactive. The loops below switch them on one at a time, and that change
            // of active camera is the switch being tested.
            copy->SetActive(false);
            return vc;
        };
        Engine::VirtualCamera* bullet = place("BulletCamera", false);
        std::vector<Engine::VirtualCamera*> shots = {place("ShootPistolCamera", true), place("ShootMachineGunCamera", true),
                                                     place("ShootUziCamera", true)};
        ASSERT_TRUE(bullet && shots[0] && shots[1] && shots[2]);
        const Level* level = tmpl->Root()->GetComponent<Level>();
        const float raisedWeight = level ? level->camTargetGroupYHeight : 0.2f;

        Engine::Transform* root = tmpl->Root()->transform();
        for (int c = 0; c < root->childCount(); ++c) {
            Engine::GameObject* checkpoint = root->GetChild(c)->gameObject();
            if (checkpoint->name().find("_Checkpoint") == std::string::npos) continue;
            const TriggerShooter* trigger = checkpoint->GetComponentInChildren<TriggerShooter>(true);
            const std::vector<EnemyRoot*> enemies = checkpoint->GetComponentsInChildren<EnemyRoot>(true);
            if (!trigger || enemies.empty()) continue;
            player->transform()->SetPositionAndRotation(trigger->transform()->position(), trigger->transform()->rotation());
            const std::vector<Engine::GameObject*> markers = PlaceMarkers(enemies, *targets, raisedWeight);
            for (Engine::VirtualCamera* shot : shots) {
                // The bullet camera circles the player for a second, then shooting starts.
                bullet->gameObject()->SetActive(true);
                bullet->orbitInputAxisValue = 1.0f;
                for (int f = 0; f < 60; ++f) {
                    Engine::CameraSystem::Get().Update(1.0f / 60.0f, 1.0f / 60.0f);
                }
                // Both changes happen with no update between them, so the brain meets them
                // together and the first update below is the first frame of shooting.
                bullet->gameObject()->SetActive(false);
                shot->gameObject()->SetActive(true);
                for (int f = 0; f < 40; ++f) {
                    // The update moves the main camera through its brain, so the checks that
                    // follow must come after it in the same pass.
                    Engine::CameraSystem::Get().Update(1.0f / 60.0f, 1.0f / 60.0f);
                    const Rect screen{{0, 0}, {kWidth, kHeight}};
                    const Rect body = OnScreen(*camera, player->transform()->position(), kPlayerHalf,
                                               player->transform()->rotation());
                    for (const EnemyRoot* e : enemies) {
                        const float k = e->IsBOSS ? kBossScale : 1.0f;
                        const glm::vec3 half(kEnemyHalfWidth * k, kEnemyHeight * k * 0.5f, kEnemyHalfWidth * k);
                        const Rect r = OnScreen(*camera, e->transform()->position(), half, e->transform()->rotation());
                        SCOPED_TRACE(path + " " + checkpoint->name() + " " + e->gameObject()->name() + " by " +
                                     shot->gameObject()->name() + " frame " + std::to_string(f));
                        // ASSERT here, where the still test uses EXPECT: the first bad frame ends
                        // the test instead of being reported again for the frames after it.
                        ASSERT_GE(r.Intersect(screen).Area() / std::max(r.Area(), 1e-3f), 0.9f) << "on the screen";
                        ASSERT_GE(r.max.y - r.min.y, 24.0f) << "tall enough to aim at";
                        ASSERT_LE(r.Intersect(body).Area() / std::max(r.Area(), 1e-3f), 1.0f / 3.0f) << "hidden by the player";
                    }
                }
                // Switched off so that the next pass starts again from the bullet camera alone.
                shot->gameObject()->SetActive(false);
            }
            for (Engine::GameObject* m : markers) Engine::DestroyImmediate(m);
        }
    }
}

// The dodge countdown's rectangle on the screen, ring and caption, as the shipped
// HUD lays it out on the game's canvas.
Rect DodgeTimerOnScreen() {
    // Returned still empty when something is missing, so its area is 0 and the caller's check on
    // the area stops the test.
    Rect r;
    auto screens = Engine::Resources::Load("UI/Screens");
    if (!screens) {
        ADD_FAILURE() << "no UI/Screens";
        return r;
    }
    Engine::GameObject* holder = Engine::GameObject::Create("Canvas");
    holder->SetActive(false);   // laid out, never woken
    holder->AddComponent<Engine::RectTransform>();
    auto* canvas = holder->AddComponent<Engine::Canvas>();
    canvas->Place();
    Engine::GameObject* hud = Engine::Instantiate(screens->Root(), holder->transform());
    std::vector<Engine::Transform*> stack{hud->transform()};
    Engine::Transform* timer = nullptr;
    // Searches the whole HUD tree by name with an explicit stack and stops at the first match.
    while (!stack.empty() && !timer) {
        Engine::Transform* t = stack.back();
        stack.pop_back();
        if (t->gameObject()->name() == "DodgeTimer") timer = t;
        for (int i = 0; i < t->childCount(); ++i) stack.push_back(t->GetChild(i));
    }
    if (!timer) {
        ADD_FAILURE() << "the HUD has no DodgeTimer";
        return r;
    }
    for (const Engine::RectTransform* rt : timer->gameObject()->GetComponentsInChildren<Engine::RectTransform>(true)) {
        const Engine::UIRect b = rt->ScreenBounds();
        // Grows the rectangle to the union of all the bounds, so parts reaching beyond the timer's
        // own rectangle count too.
        r.min = glm::min(r.min, b.min);
        r.max = glm::max(r.max, b.max);
    }
    // The HUD hangs under the holder and goes with it; the result is plain numbers and outlives
    // both.
    Engine::DestroyImmediate(holder);
    return r;
}

// The dodge camera over every volley of the shipped levels, frame by frame through
// the main camera's brain. The player arrives at the checkpoint's shooter trigger
// (facing along it) under the run's camera; the dodge begins, the camera switches
// and the player turns towards its enemies. From the first frame of the dodge
// each enemy's bullet path, from its muzzle to the player's body, lies in the
// picture whole, the six control points the player drags are in it, and no enemy
// stands under the dodge countdown.
TEST_F(ShootFramingTest, TheDodgeCameraShowsEveryBulletPathAndEveryControlPoint) {
    // The control points on a standing body, from the feet: head, spine, hands, feet.
    const glm::vec3 points[] = {{0, 1.65f, 0}, {0, 1.15f, 0}, {0.3f, 1.0f, 0.1f}, {-0.3f, 1.0f, 0.1f},
                                {0.12f, 0.08f, 0}, {-0.12f, 0.08f, 0}};
    constexpr float kMuzzleHeight = 1.35f;   // a gun held at the chest
    // In pixels: a control point has to lie between 30 and 510 across and between 30 and 930 up.
    constexpr float kMarkerMargin = 30.0f;   // a control point's marker is drawn round it
    constexpr int kTurnFrames = 8;           // the turn, as few frames of slowed time
    const Rect timer = DodgeTimerOnScreen();
    // An empty rectangle overlaps nothing, so without this check every enemy would count as clear
    // of the countdown.
    ASSERT_GT(timer.Area(), 0.0f);
    int volleys = 0;
    for (int n = 1; Engine::Resources::Exists("Levels/Level" + std::to_string(n)); ++n) {
        const std::string path = "Levels/Level" + std::to_string(n);
        ResetRun();
        Engine::Screen::SetSize(kWidth, kHeight);
        auto cameras = Engine::Resources::Load("Cameras/GameCameras");
        ASSERT_NE(cameras, nullptr);
        auto tmpl = Engine::Resources::Load(path);
        ASSERT_NE(tmpl, nullptr) << path;
        Engine::Transform* mainProto = cameras->Root()->transform()->Find("Main Camera");
        ASSERT_NE(mainProto, nullptr);
        Engine::GameObject* main = Engine::Instantiate(mainProto->gameObject());
        auto* camera = main->GetComponent<Engine::Camera>();
        ASSERT_TRUE(camera && main->GetComponent<Engine::CameraBrain>());
        Engine::GameObject* player = Engine::GameObject::Create("Player");
        Engine::GameObject* group = Engine::GameObject::Create("TargetGroup");
        auto* targets = group->AddComponent<Engine::CameraTargetGroup>();
        auto place = [&](const char* name) -> Engine::VirtualCamera* {
            Engine::Transform* proto = cameras->Root()->transform()->Find(name);
            Engine::GameObject* copy = proto ? Engine::Instantiate(proto->gameObject()) : nullptr;
            auto* vc = copy ? copy->GetComponent<Engine::VirtualCamera>() : nullptr;
            if (!vc) {
                ADD_FAILURE() << name << " is not a virtual camera of the shipped set";
                return nullptr;
            }
            vc->follow.Reset(player->transform());
            vc->lookAt.Reset(player->transform());
            copy->SetActive(false);
            return vc;
        };
        Engine::VirtualCamera* run = place("PlayerCamera");
        Engine::VirtualCamera* dodge = place("DodgeCamera");
        ASSERT_TRUE(run && dodge);
        // The camera refers to the group itself, so this is set once per level while PlaceMarkers
        // changes the group's contents for each checkpoint.
        dodge->keepInView.Reset(targets);   // as the camera manager sets it: the shooters' markers
        const Level* level = tmpl->Root()->GetComponent<Level>();
        const float raisedWeight = level ? level->camTargetGroupYHeight : 0.2f;

        Engine::Transform* root = tmpl->Root()->transform();
        for (int c = 0; c < root->childCount(); ++c) {
            Engine::GameObject* checkpoint = root->GetChild(c)->gameObject();
            if (checkpoint->name().find("_Checkpoint") == std::string::npos) continue;
            const TriggerShooter* trigger = checkpoint->GetComponentInChildren<TriggerShooter>(true);
            const std::vector<EnemyRoot*> enemies = checkpoint->GetComponentsInChildren<EnemyRoot>(true);
            if (!trigger || enemies.empty()) continue;
            ++volleys;
            const glm::vec3 at = trigger->transform()->position();
            glm::vec3 mean(0.0f);
            for (const EnemyRoot* e : enemies) mean += e->transform()->position();
            glm::vec3 toEnemies = mean / static_cast<float>(enemies.size()) - at;
            // Only the direction along the ground matters. For a player at the origin and enemies
            // at (4, 3, 10) and (0, 0, 6), the mean is (2, 1.5, 8), flattened to (2, 0, 8), a
            // heading of about (0.24, 0, 0.97).
            toEnemies.y = 0.0f;
            const glm::quat arrived = trigger->transform()->rotation();
            // When the enemies' mean lies straight above or on the player there is no direction to
            // normalize, so the player keeps the rotation it arrived with.
            const glm::quat facing =
                glm::dot(toEnemies, toEnemies) > 1e-6f ? Engine::LookRotation(glm::normalize(toEnemies)) : arrived;
            player->transform()->SetPositionAndRotation(at, arrived);
            const std::vector<Engine::GameObject*> markers = PlaceMarkers(enemies, *targets, raisedWeight);

            // The run's camera has settled behind the player, then the dodge begins:
            // the camera takes the turn's end as its heading (as the player controller
            // gives it), and the player turns.
            run->gameObject()->SetActive(true);
            for (int f = 0; f < 60; ++f) Engine::CameraSystem::Get().Update(1.0f / 60.0f, 1.0f / 60.0f);
            run->gameObject()->SetActive(false);
            // Given before the camera is switched on, so its very first update already has the
            // final heading; frame 0 is checked like the rest.
            dodge->heading = facing;
            dodge->gameObject()->SetActive(true);
            const std::string where = path + " " + checkpoint->name();
            // Cleared by any failed check. The current frame is still reported in full, then the
            // turn stops, and the clean-up and the remaining checkpoints go on.
            bool framed = true;
            for (int f = 0; f < kTurnFrames && framed; ++f) {
                // Runs from 0 to 1 with both ends included: frame 0 has the arrival rotation,
                // frame 7 the final one, and frame 3 is 3/7 of the way. The divisor requires at
                // least two frames.
                const float u = static_cast<float>(f) / static_cast<float>(kTurnFrames - 1);
                player->transform()->SetRotation(glm::slerp(arrived, facing, u));
                Engine::CameraSystem::Get().Update(1.0f / 60.0f, 1.0f / 60.0f);
                auto inside = [&](glm::vec3 world, float margin) {
                    const glm::vec3 s = camera->WorldToScreenPoint(world);
                    // The depth test is needed because a point behind the camera can still project
                    // to x and y within the picture.
                    return s.z > 0.0f && s.x >= margin && s.x <= kWidth - margin && s.y >= margin &&
                           s.y <= kHeight - margin;
                };
                const std::string when = where + " dodge frame " + std::to_string(f);
                for (const glm::vec3& p : points) {
                    const bool in = inside(at + player->transform()->rotation() * p, kMarkerMargin);
                    EXPECT_TRUE(in) << when << ": control point at " << p.x << "," << p.y << " off the picture";
                    framed = framed && in;
                }
                // The end of the paths lies on the body's vertical axis, so the turn does not move
                // it.
                const bool end = inside(at + glm::vec3(0, 1.2f, 0), 0.0f);
                EXPECT_TRUE(end) << when << ": the paths' end";
                framed = framed && end;
                for (const EnemyRoot* e : enemies) {
                    const float k = e->IsBOSS ? kBossScale : 1.0f;
                    // The muzzle sits straight above the enemy's feet and rises with its size:
                    // 1.35 for an ordinary enemy, about 1.82 for a boss.
                    const glm::vec3 muzzle = e->transform()->position() + glm::vec3(0, kMuzzleHeight * k, 0);
                    const glm::vec3 m = camera->WorldToScreenPoint(muzzle);
                    // Testing the two ends is enough for the whole path: a straight line whose
                    // ends are both in front of the camera and inside the rectangular picture
                    // cannot leave it in between.
                    const bool shown = inside(muzzle, 0.0f);
                    EXPECT_TRUE(shown) << when << " " << e->gameObject()->name() << ": the path starts off the picture, at "
                                       << m.x << "," << m.y << " with a lens of " << camera->fieldOfView();
                    const glm::vec3 half(kEnemyHalfWidth * k, kEnemyHeight * k * 0.5f, kEnemyHalfWidth * k);
                    const Rect r = OnScreen(*camera, e->transform()->position(), half, e->transform()->rotation());
                    // Rectangles that merely touch share no area and count as clear.
                    const bool clear = r.Intersect(timer).Area() <= 0.0f;
                    EXPECT_TRUE(clear) << when << " " << e->gameObject()->name() << ": under the dodge countdown, at "
                                       << r.min.x << "," << r.min.y << " to " << r.max.x << "," << r.max.y;
                    framed = framed && shown && clear;
                }
            }
            // Switched off before the next checkpoint, where the run's camera has to settle again
            // behind the moved player.
            dodge->gameObject()->SetActive(false);
            for (Engine::GameObject* m : markers) Engine::DestroyImmediate(m);
        }
    }
    // Guards against an empty pass, as the count of scenes does in the still test.
    EXPECT_GE(volleys, 70);
}

} // namespace
} // namespace LevelTesting
