#pragma once
// The autoplay bot: plays the game through the same path as a person, one
// finger on the screen and nothing else. It reads the world to decide (bullets
// and the colour of their paths, the control points, the aim marker, enemies,
// hostages and buttons, projected to the screen through the main camera) and
// acts only by injecting touches, so everything it does a player could do.
//
// Policies:
//   skilled  taps to start; in dodge mode grabs the control point of the body
//            part a red path touches and drags it sideways, within its limit,
//            until the path turns green (other directions when one fails, a
//            foot moved only a little on a beam); when shooting drags the aim
//            marker onto each enemy's head, keeping off hostages, and holds to
//            fire; presses the claim and next-level buttons at the end.
//   idle     taps to start, then never touches the screen again.
//   random   random taps and drags anywhere, for soak runs.
//
// The bot runs at the end of every frame (a system), so its touches reach the
// game in the next frame's input phase, as a finger's would.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/util/EnumNames.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Touch.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "game/GameStates.h"
#include "game/GameTypes.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/BulletPath.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/PlayerController.h"

namespace Evade {

enum class AutoplayPolicy { skilled = 0, idle = 1, random = 2 };
TOLVAR_ENUM_NAMES(AutoplayPolicy, skilled, idle, random)

/// The policy by its name; none for an unknown one.
inline std::optional<AutoplayPolicy> AutoplayPolicyFromName(std::string_view name) {
    for (const auto& entry : Tolvar::Core::EnumTable<AutoplayPolicy>())
        if (entry.name == name) return entry.value;
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// The finger: one touch at a time, through touch input's injection only.
// ---------------------------------------------------------------------------------------------

class BotFinger {
public:
    /// The desktop's mouse is finger 0; the bot touches with its own finger so a
    /// person watching a window can still click (and the two never mix).
    static constexpr int kIndex = 5;

    bool IsDown() const { return down_; }
    glm::vec2 Position() const { return position_; }
    void Down(glm::vec2 screen) {
        if (down_) Up();
        position_ = Clamp(screen);
        Engine::Touch::Get().InjectDown(kIndex, position_);
        down_ = true;
    }
    void MoveTo(glm::vec2 screen) {
        if (!down_) return;
        position_ = Clamp(screen);
        Engine::Touch::Get().InjectMove(kIndex, position_);
    }
    void Up() {
        if (!down_) return;
        Engine::Touch::Get().InjectUp(kIndex, position_);
        down_ = false;
    }

private:
    static glm::vec2 Clamp(glm::vec2 p) {
        const float w = static_cast<float>(Engine::Screen::width()), h = static_cast<float>(Engine::Screen::height());
        return {std::clamp(p.x, 0.0f, w - 1.0f), std::clamp(p.y, 0.0f, h - 1.0f)};
    }
    glm::vec2 position_{0.0f};
    bool down_ = false;
};

// ---------------------------------------------------------------------------------------------
// Perception: what the bot reads of the world, in screen terms where it acts.
// ---------------------------------------------------------------------------------------------

namespace AutoplayPerception {

/// The body part a bone of the player's ragdoll belongs to, by the rig's bone names.
inline BodyEffectors BodyPartOfBone(std::string_view bone) {
    auto has = [&](std::string_view s) { return bone.find(s) != std::string_view::npos; };
    const bool left = has("Left"), right = has("Right");
    if (has("Head") || has("Neck")) return BodyEffectors::Head;
    if (has("Arm") || has("Hand")) return left ? BodyEffectors::LeftHand : right ? BodyEffectors::RightHand : BodyEffectors::None;
    if (has("Leg") || has("Foot")) return left ? BodyEffectors::LeftFoot : right ? BodyEffectors::RightFoot : BodyEffectors::None;
    if (has("Spine") || has("Chest") || has("Hips")) return BodyEffectors::Spine;
    return BodyEffectors::None;
}

inline const char* BodyPartTag(BodyEffectors part) {
    switch (part) {
    case BodyEffectors::Head: return "Head";
    case BodyEffectors::Spine: return "Spine";
    case BodyEffectors::RightHand: return "RightHand";
    case BodyEffectors::LeftHand: return "LeftHand";
    case BodyEffectors::RightFoot: return "RightFoot";
    case BodyEffectors::LeftFoot: return "LeftFoot";
    default: return "";
    }
}

/// How far a control point of this part may be dragged from where dodge mode put it.
inline float DistanceLimit(BodyEffectors part) {
    switch (part) {
    case BodyEffectors::Head: return Globals::DistanceHead;
    case BodyEffectors::Spine: return Globals::DistanceSpine;
    case BodyEffectors::RightHand:
    case BodyEffectors::LeftHand: return Globals::DistanceHands;
    case BodyEffectors::RightFoot:
    case BodyEffectors::LeftFoot: return Globals::DistanceFeet;
    default: return 0.0f;
    }
}

/// An enemy projectile in flight whose aim line is drawn.
struct SeenBullet {
    Bullet* bullet = nullptr;
    bool red = false;
    /// The body part its path touches now (None when green or not known).
    BodyEffectors touches = BodyEffectors::None;
    float distance = 0.0f;   ///< to its aim point
};

inline std::vector<SeenBullet> Bullets() {
    std::vector<SeenBullet> seen;
    const GameManager* gm = GameManager::Instance();
    const Engine::LayerMask mask = gm ? gm->PlayerRagdollLayer : Engine::LayerMask();
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
        if (!b->IsOut() || !b->IsBulletActive || !b->IsBulletFired) continue;
        SeenBullet s;
        s.bullet = b;
        s.red = b->isBulletTouchingPlayer();
        s.distance = b->GetDistance(false);
        if (s.red) {
            // The same test the projectile colours its line by, to learn which part it meets.
            float radius = 0.0f;
            if (const Engine::Collider* c = b->bulletCollider.Get()) {
                const Engine::Bounds bounds = c->bounds();
                radius = std::min({bounds.extents.x, bounds.extents.y, bounds.extents.z});
            }
            if (Engine::Collider* hit =
                    BulletPath::SweepSphere(b->transform()->position(), b->GetDirection(), radius, 100.0f, mask))
                s.touches = BodyPartOfBone(hit->gameObject()->name());
        }
        seen.push_back(s);
    }
    std::sort(seen.begin(), seen.end(), [](const SeenBullet& a, const SeenBullet& b) { return a.distance < b.distance; });
    return seen;
}

/// The draggable point of a body part: the active scene object tagged with the
/// part's name that is not an interface element (the screen markers share the tags).
inline Engine::GameObject* ControlPointOf(BodyEffectors part) {
    const char* tag = BodyPartTag(part);
    if (!*tag) return nullptr;
    for (Engine::GameObject* go : Engine::World::Get().FindGameObjectsWithTag(tag)) {
        if (!go->activeInHierarchy() || go->GetComponent<Engine::RectTransform>()) continue;
        if (go->GetComponent<Engine::Collider>()) return go;
    }
    return nullptr;
}

/// A world point on the screen (pixels, origin bottom left); none behind the camera or without one.
inline std::optional<glm::vec3> ToScreen(const glm::vec3& world) {
    const Engine::Camera* cam = Engine::Camera::main();
    if (!cam) return std::nullopt;
    const glm::vec3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0.0f) return std::nullopt;
    return s;
}

inline bool OnScreen(glm::vec2 p) {
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(Engine::Screen::width()) &&
           p.y < static_cast<float>(Engine::Screen::height());
}

/// A button a finger can press now: active in the hierarchy and interactable.
inline bool Pressable(const Engine::Selectable* button) {
    return button && button->gameObject()->activeInHierarchy() && button->IsInteractable();
}

/// The centre of an interface element on the screen.
inline std::optional<glm::vec2> ScreenCentre(const Engine::GameObject* go) {
    if (!go) return std::nullopt;
    const auto* rect = go->GetComponent<Engine::RectTransform>();
    if (!rect) return std::nullopt;
    return rect->ScreenBounds().Center();
}

/// The head of an enemy's body (a bone under it named "Head"); its own position without one.
inline glm::vec3 HeadOf(Enemy* enemy) {
    if (Engine::Transform* t = enemy->transform()) {
        std::function<Engine::Transform*(Engine::Transform*)> find = [&](Engine::Transform* at) -> Engine::Transform* {
            if (at->gameObject()->name() == "Head") return at;
            for (int i = 0; i < at->childCount(); ++i)
                if (Engine::Transform* f = find(at->GetChild(i))) return f;
            return nullptr;
        };
        if (Engine::Transform* head = find(t)) return head->position();
        return t->position() + glm::vec3(0, 1.6f, 0);
    }
    return glm::vec3(0.0f);
}

} // namespace AutoplayPerception

// ---------------------------------------------------------------------------------------------
// The bot.
// ---------------------------------------------------------------------------------------------

/// Hooks into screens and parts that may not exist in every build of the scene:
/// each answers what a player would see (empty: not there).
struct AutoplayScreens {
    /// The button to press now at the end of a level (claim, then next level), if any.
    std::function<Engine::Selectable*()> endButton;
    /// The aim marker's world position while shooting, if any.
    std::function<std::optional<glm::vec3>()> aimMarker;
};

class AutoplayBot {
public:
    AutoplayBot(AutoplayPolicy policy, uint64_t seed) : policy_(policy), random_(seed ^ 0x9E3779B97F4A7C15ull) {}

    AutoplayPolicy Policy() const { return policy_; }
    AutoplayScreens& Screens() { return screens_; }

    /// A fresh scene: start over for a new level.
    void NewLevel() {
        finger_.Up();   // touch input outlives scenes: a finger held over the reload is still down
        tapped_ = false;
        framesSinceStart_ = 0;
        drag_ = {};
        tried_.clear();
        wait_ = 0;
        lastState_ = PlayerState::Idle;
    }

    /// Once per frame, after the frame: look, decide, and touch for the next frame.
    void Step() {
        ++framesSinceStart_;
        GameManager* gm = GameManager::Instance();
        if (!gm) return;
        const GameState state = gm->GetGameState();
        if (state == GameState::GameWaitingForInput) {
            StartTap(gm);
            return;
        }
        if (policy_ == AutoplayPolicy::idle) {
            finger_.Up();   // the start tap's finger comes up; nothing more
            return;
        }
        if (policy_ == AutoplayPolicy::random) {
            RandomStep();
            return;
        }
        if (state == GameState::GameSuccess || state == GameState::GameFailed) {
            EndScreens();
            return;
        }
        if (state != GameState::GameRunning) return;
        const PlayerController* player = PlayerController::Instance();
        if (!player) return;
        const PlayerState ps = player->CurrPlayerState.Value();
        if (ps != lastState_) {
            // A new phase: what was held is let go, and the points tried start afresh.
            finger_.Up();
            drag_ = {};
            if (ps == PlayerState::Dodging) tried_.clear(), starts_.clear();
            lastState_ = ps;
        }
        if (ps == PlayerState::Dodging) DodgeStep(*player);
        else if (ps == PlayerState::Shooting) ShootStep();
        else if (gm->waitingToGetToNextCheckpoint) Tap(ScreenMiddle());
        else finger_.Up();
    }

private:
    // --- Start ------------------------------------------------------------------------------
    void StartTap(const GameManager* gm) {
        if (!gm->firstFrameTriggered) return;
        if (finger_.IsDown()) {
            finger_.Up();
            return;
        }
        // Once for idle; the others tap again if the first tap did not take (a pop-up over it).
        if (tapped_ && (policy_ == AutoplayPolicy::idle || framesSinceStart_ % 30 != 0)) return;
        tapped_ = true;
        finger_.Down(ScreenMiddle());
    }

    static glm::vec2 ScreenMiddle() {
        return {static_cast<float>(Engine::Screen::width()) * 0.5f, static_cast<float>(Engine::Screen::height()) * 0.4f};
    }

    void Tap(glm::vec2 at) {
        if (finger_.IsDown()) finger_.Up();
        else finger_.Down(at);
    }

    // --- Dodging ----------------------------------------------------------------------------
    // One drag at a time: down on the point, a few moves towards the target, up.
    // Then the path's colour is read again; a part whose path stays red is tried
    // in the next direction, from where dodge mode first put it.
    struct Drag {
        bool active = false;
        BodyEffectors part = BodyEffectors::None;
        glm::vec2 from{0.0f}, to{0.0f};
        int step = 0;
        static constexpr int kSteps = 6;
    };

    /// The directions tried for a part, in camera space (right, up), as shares of its limit.
    static std::vector<glm::vec2> Directions(BodyEffectors part, bool onBeam) {
        const bool foot = part == BodyEffectors::RightFoot || part == BodyEffectors::LeftFoot;
        const float side = part == BodyEffectors::LeftHand || part == BodyEffectors::LeftFoot ? -1.0f : 1.0f;
        if (foot && onBeam)   // a foot more than 0.2 off a beam is free, and two free feet fall
            return {{side * 0.18f, 0.0f}, {-side * 0.18f, 0.0f}, {0.0f, 0.18f}, {side * 0.13f, 0.13f}};
        if (part == BodyEffectors::Head)
            return {{0.9f, 0.0f}, {-0.9f, 0.0f}, {0.0f, -0.9f}, {0.65f, -0.65f}, {-0.65f, -0.65f}};
        if (part == BodyEffectors::Spine) return {{0.9f, 0.0f}, {-0.9f, 0.0f}, {0.6f, -0.6f}, {-0.6f, -0.6f}};
        if (foot) return {{side * 0.9f, 0.0f}, {side * 0.6f, 0.6f}, {-side * 0.9f, 0.0f}, {0.0f, 0.9f}};
        return {{side * 0.9f, 0.0f}, {0.0f, -0.9f}, {side * 0.6f, 0.6f}, {-side * 0.9f, 0.0f}, {0.0f, 0.9f}};
    }

    void DodgeStep(const PlayerController& player) {
        if (drag_.active) {
            ContinueDrag();
            return;
        }
        if (wait_ > 0) {   // let the body follow and the paths be tested again
            --wait_;
            return;
        }
        for (const auto& seen : AutoplayPerception::Bullets()) {
            if (!seen.red || seen.touches == BodyEffectors::None) continue;
            Engine::GameObject* point = AutoplayPerception::ControlPointOf(seen.touches);
            if (!point) continue;
            const int part = static_cast<int>(seen.touches);
            if (!starts_.count(part)) starts_[part] = point->transform()->position();
            const auto dirs = Directions(seen.touches, player.OnBeam());
            int& tried = tried_[part];
            if (tried >= static_cast<int>(dirs.size())) continue;   // out of ideas for this part
            const Engine::Camera* cam = Engine::Camera::main();
            if (!cam) return;
            const glm::vec3 right = cam->transform()->right(), up = cam->transform()->up();
            const float limit = AutoplayPerception::DistanceLimit(seen.touches);
            const glm::vec2 d = dirs[static_cast<size_t>(tried++)];
            const float scale = (seen.touches == BodyEffectors::RightFoot || seen.touches == BodyEffectors::LeftFoot) &&
                                        player.OnBeam()
                                    ? 1.0f
                                    : limit;
            const glm::vec3 target = starts_[part] + (right * d.x + up * d.y) * scale;
            const auto from = AutoplayPerception::ToScreen(point->transform()->position());
            const auto to = AutoplayPerception::ToScreen(target);
            if (!from || !to) continue;
            drag_.active = true;
            drag_.part = seen.touches;
            drag_.from = *from;
            drag_.to = *to;
            drag_.step = 0;
            finger_.Down(drag_.from);
            return;
        }
    }

    void ContinueDrag() {
        ++drag_.step;
        if (drag_.step <= Drag::kSteps) {
            const float t = static_cast<float>(drag_.step) / Drag::kSteps;
            finger_.MoveTo(drag_.from + (drag_.to - drag_.from) * t);
            return;
        }
        finger_.Up();
        drag_.active = false;
        wait_ = 3;
    }

    // --- Shooting ---------------------------------------------------------------------------
    // The marker moves with the finger's movement (times the game's sensitivity),
    // and a held finger fires. So: pick a point on a living enemy that a ray from
    // the camera reaches before anything else (its head if it can, never through
    // a hostage), press, and keep moving the finger by what is left between the
    // marker and that point. A marker over a hostage lets go at once.
    struct AimPoint {
        Enemy* enemy = nullptr;
        glm::vec2 screen{0.0f};
        bool head = false;
    };

    /// What a shot through this screen point would hit first: 1 the enemy's head,
    /// 2 its body, 0 nothing of it, -1 a hostage.
    static int ShotThrough(glm::vec2 screen, const Enemy* enemy) {
        const Engine::Camera* cam = Engine::Camera::main();
        const GameManager* gm = GameManager::Instance();
        if (!cam || !gm) return 0;
        Engine::RaycastHit hit;
        if (!Engine::Physics::Raycast(cam->ScreenPointToRay(glm::vec3(screen, 0.0f)), hit, 50.0f, gm->EnemyLayerMask))
            return 0;
        Engine::GameObject* go = hit.gameObject();
        if (!go) return 0;
        if (go->CompareTag("RagdollHostage")) return -1;
        if (!go->CompareTag("RagdollEnemy") || !enemy) return 0;
        // The hit part belongs to this enemy when it is one of its descendants' colliders.
        for (Engine::Transform* t = go->transform(); t; t = t->parent())
            if (t == enemy->transform() || t->GetComponent<Enemy>() == enemy ||
                (enemy->transform()->parent() && t == enemy->transform()->parent()))
                return go->name().find("Head") != std::string::npos ? 1 : 2;
        return 0;
    }

    static std::optional<AimPoint> ChooseAim(glm::vec2 marker) {
        std::optional<AimPoint> best;
        float bestScore = 1e30f;
        for (Enemy* e : Engine::World::Get().FindObjectsOfType<Enemy>()) {
            if (!e->IsEnemyAlive()) continue;
            const auto head = AutoplayPerception::ToScreen(AutoplayPerception::HeadOf(e));
            const auto body = AutoplayPerception::ToScreen(AutoplayPerception::HeadOf(e) - glm::vec3(0, 0.45f, 0));
            for (const auto& point : {head, body}) {
                if (!point || !AutoplayPerception::OnScreen(glm::vec2(*point))) continue;
                const glm::vec2 at(*point);
                const int shot = ShotThrough(at, e);
                if (shot <= 0) continue;
                // Heads first, then the nearest to the marker.
                const float score = glm::length(at - marker) + (shot == 1 ? 0.0f : 5000.0f);
                if (score < bestScore) {
                    bestScore = score;
                    best = AimPoint{e, at, shot == 1};
                }
            }
        }
        return best;
    }

    void ShootStep() {
        if (!screens_.aimMarker) return;
        const auto markerWorld = screens_.aimMarker();
        const auto markerScreen = markerWorld ? AutoplayPerception::ToScreen(*markerWorld) : std::nullopt;
        if (!markerScreen) {
            finger_.Up();
            return;
        }
        const glm::vec2 marker(*markerScreen);
        const auto aim = ChooseAim(marker);
        if (!aim) {   // nothing to shoot at that is safe to shoot: hold fire
            finger_.Up();
            return;
        }
        if (finger_.IsDown() && ShotThrough(marker, nullptr) < 0) {   // over a hostage
            finger_.Up();
            return;
        }
        const GameManager* gm = GameManager::Instance();
        const float sensitivity = gm && gm->MoveSensitivity > 0.05f ? gm->MoveSensitivity : 1.0f;
        if (!finger_.IsDown()) {
            // Press where the finger has room to move the whole way.
            const glm::vec2 togo = (aim->screen - marker) / sensitivity;
            const glm::vec2 mid(Engine::Screen::width() * 0.5f, Engine::Screen::height() * 0.5f);
            finger_.Down(mid - togo * 0.5f);
            return;
        }
        const glm::vec2 togo = (aim->screen - marker) / sensitivity;
        const glm::vec2 to = finger_.Position() + togo;
        if (!AutoplayPerception::OnScreen(to)) finger_.Up();   // out of room: press again nearer the middle
        else if (glm::length(togo) > 0.5f) finger_.MoveTo(to);
    }

    // --- The end of a level ---------------------------------------------------------------
    void EndScreens() {
        if (finger_.IsDown()) {
            finger_.Up();
            return;
        }
        if (!screens_.endButton) return;
        Engine::Selectable* button = screens_.endButton();
        if (!AutoplayPerception::Pressable(button)) return;
        if (const auto at = AutoplayPerception::ScreenCentre(button->gameObject())) finger_.Down(*at);
    }

    // --- Random -----------------------------------------------------------------------------
    void RandomStep() {
        std::uniform_real_distribution<float> x(0.0f, static_cast<float>(Engine::Screen::width())),
            y(0.0f, static_cast<float>(Engine::Screen::height()));
        std::uniform_int_distribution<int> pick(0, 99);
        if (finger_.IsDown()) {
            const int r = pick(random_);
            if (r < 15) finger_.Up();
            else if (r < 90) finger_.MoveTo(finger_.Position() + glm::vec2(x(random_) - Engine::Screen::width() * 0.5f,
                                                                          y(random_) - Engine::Screen::height() * 0.5f) *
                                                                     0.1f);
        } else if (pick(random_) < 20) {
            finger_.Down({x(random_), y(random_)});
        }
    }

    AutoplayPolicy policy_;
    std::mt19937_64 random_;
    AutoplayScreens screens_;
    BotFinger finger_;
    bool tapped_ = false;
    uint64_t framesSinceStart_ = 0;
    Drag drag_;
    std::map<int, int> tried_;
    std::map<int, glm::vec3> starts_;
    int wait_ = 0;
    PlayerState lastState_ = PlayerState::Idle;
};

} // namespace Evade
