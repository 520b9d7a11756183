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
#include <cstdlib>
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
#include "engine/platform/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/View.h"
#include "game/GameStates.h"
#include "game/GameTypes.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/BulletPath.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/enemies/Hostage.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/player/BodyController.h"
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
    std::string bone;             ///< the bone it meets
    glm::vec3 bonePosition{0.0f};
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
            {
                s.bone = hit->gameObject()->name();
                s.bonePosition = hit->transform()->position();
                s.touches = BodyPartOfBone(s.bone);
            }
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

/// Every view above this object has finished showing (none is coming in or going out).
inline bool FullyShown(const Engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    for (const Engine::Transform* t = go->transform(); t; t = t->parent())
        if (const auto* view = t->gameObject()->GetComponent<Engine::View>())
            if (view->state() != Engine::ViewState::Visible) return false;
    return true;
}

/// The active object of this name that carries a view, fully shown; null when none is.
inline Engine::GameObject* ShownView(std::string_view name) {
    for (Engine::View* view : Engine::World::Get().FindObjectsOfType<Engine::View>())
        if (view->gameObject()->name() == name && FullyShown(view->gameObject())) return view->gameObject();
    return nullptr;
}

/// The buttons a finger could press now: shown, usable and on the screen.
inline std::vector<Engine::Button*> PressableButtons() {
    std::vector<Engine::Button*> buttons;
    for (Engine::Button* b : Engine::World::Get().FindObjectsOfType<Engine::Button>()) {
        if (!b->IsInteractable() || !FullyShown(b->gameObject())) continue;
        const auto at = ScreenCentre(b->gameObject());
        if (at && OnScreen(*at)) buttons.push_back(b);
    }
    return buttons;
}

/// Where the crosshair stands on the screen: shots go through it. None while it is hidden.
inline std::optional<glm::vec2> Crosshair() {
    static Engine::Ref<Engine::RectTransform> found;   // looked for again once its scene is gone
    Engine::RectTransform* r = found.Get();
    if (!r) {
        for (Engine::RectTransform* each : Engine::World::Get().FindObjectsOfType<Engine::RectTransform>())
            if (each->gameObject()->name() == "Crossair") r = each;
        found = Engine::Ref<Engine::RectTransform>(r);
    }
    if (!r || !r->gameObject()->activeInHierarchy()) return std::nullopt;
    const glm::vec2 a = r->anchorMin();
    return glm::vec2(a.x * static_cast<float>(Engine::Screen::width()), a.y * static_cast<float>(Engine::Screen::height()));
}

/// The middle of an enemy's head (the collider of the part named "Head" under
/// it); a head's height above its feet without one.
inline glm::vec3 HeadOf(Enemy* enemy) {
    Engine::Transform* t = enemy->transform();
    if (!t) return glm::vec3(0.0f);
    std::function<Engine::Transform*(Engine::Transform*)> find = [&](Engine::Transform* at) -> Engine::Transform* {
        if (at->gameObject()->name() == "Head") return at;
        for (int i = 0; i < at->childCount(); ++i)
            if (Engine::Transform* f = find(at->GetChild(i))) return f;
        return nullptr;
    };
    if (Engine::Transform* head = find(t)) {
        if (const auto* c = head->gameObject()->GetComponent<Engine::Collider>()) return c->bounds().center;
        return head->position() + glm::vec3(0, 0.1f, 0);
    }
    return t->position() + glm::vec3(0, 1.6f, 0);
}

/// The enemies of the checkpoint being played (the others are not targets yet).
inline std::vector<Enemy*> EnemiesHere() {
    const GameManager* gm = GameManager::Instance();
    const Checkpoint* cp = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    return cp ? cp->Enemies() : std::vector<Enemy*>{};
}

} // namespace AutoplayPerception

// ---------------------------------------------------------------------------------------------
// The bot.
// ---------------------------------------------------------------------------------------------

/// What the bot reads of the screens, replaceable for scenes laid out another way.
struct AutoplayScreens {
    /// The crosshair's screen position while shooting (empty: none shown).
    std::function<std::optional<glm::vec2>()> crosshair = AutoplayPerception::Crosshair;
};

class AutoplayBot {
public:
    AutoplayBot(AutoplayPolicy policy, uint64_t seed) : policy_(policy), random_(seed ^ 0x9E3779B97F4A7C15ull) {
        trace_ = std::getenv("EVADE_AUTOPLAY_TRACE") != nullptr;
    }

    AutoplayPolicy Policy() const { return policy_; }
    AutoplayScreens& Screens() { return screens_; }

    /// A fresh scene: start over for a new level.
    void NewLevel() {
        finger_.Up();   // touch input outlives scenes: a finger held over the reload is still down
        tapped_ = false;
        framesSinceStart_ = 0;
        ResetDodge();
        lastState_ = PlayerState::Idle;
        endSeen_.reset();
        claimedAt_.reset();
        lastPress_ = -1e9;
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
            EndScreens(state == GameState::GameSuccess);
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
            if (ps == PlayerState::Dodging) {
                ResetDodge();
                dodgeStart_ = Engine::Time::unscaledTime();
                const BodyController* body = BodyController::Instance();
                dodgeSeconds_ = body ? body->DodgeModeDuration : 5.0;
            }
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
    // Trial and error, as a player does it: set the points one way, look at the
    // paths, keep what made fewer of them red.
    //
    // A drag moves a point in the plane square to the camera's view, so every
    // direction here lies in it: "across" a path is the one of those square to
    // the path, "along" the other. The first tries carry the whole body across
    // the paths (every point the same way, the hands and feet as far as the
    // trunk so that no limb is left behind in them), one way, the other, up,
    // down and the four ways between. Then the nearest red path's bone gets its
    // own tries: its point in eight directions, first away from the path, then
    // the same with the point that carries the rest of that stretch of body (the
    // shoulders for the chest, the hips for the head). Then random poses near the
    // best one. Each
    // try starts from the best pose so far; a worse one is left as soon as the
    // next is set. In the last seconds of the dodge timer the body goes back to
    // the best pose found. On a beam a foot stays within the distance that frees
    // it, so it never falls off.
    using Pose = std::map<int, glm::vec3>;   ///< body part -> world offset from where dodge mode put its point

    struct Drag {
        bool active = false;
        BodyEffectors part = BodyEffectors::None;
        glm::vec3 target{0.0f}, last{0.0f};
        int step = 0, stuck = 0;
        static constexpr int kMaxSteps = 10;
    };

    static BodyEffectors Companion(BodyEffectors part, std::string_view bone) {
        switch (part) {
        case BodyEffectors::Head: return BodyEffectors::Spine;
        case BodyEffectors::Spine: return bone == "Hips" ? BodyEffectors::None : BodyEffectors::Head;
        case BodyEffectors::RightHand:
        case BodyEffectors::LeftHand: return BodyEffectors::Head;
        case BodyEffectors::RightFoot:
        case BodyEffectors::LeftFoot: return bone.find("Upper") != std::string_view::npos ? BodyEffectors::Spine
                                                                                           : BodyEffectors::None;
        default: return BodyEffectors::None;
        }
    }

    static constexpr BodyEffectors kParts[] = {BodyEffectors::Head,     BodyEffectors::Spine,
                                               BodyEffectors::RightHand, BodyEffectors::LeftHand,
                                               BodyEffectors::RightFoot, BodyEffectors::LeftFoot};

    static bool IsFoot(BodyEffectors p) { return p == BodyEffectors::RightFoot || p == BodyEffectors::LeftFoot; }
    static bool IsHand(BodyEffectors p) { return p == BodyEffectors::RightHand || p == BodyEffectors::LeftHand; }

    /// The whole body to one side, crouched or not: `side` is a unit vector across the paths.
    static Pose Shift(glm::vec3 side, glm::vec3 down, bool crouch) {
        Pose pose;
        auto limit = [](BodyEffectors p) { return AutoplayPerception::DistanceLimit(p); };
        const float trunk = crouch ? 0.6f : 0.9f;
        for (BodyEffectors p : {BodyEffectors::Head, BodyEffectors::Spine})
            pose[static_cast<int>(p)] = side * trunk * limit(p) + (crouch ? down * 0.7f * limit(p) : glm::vec3(0.0f));
        // The limbs as far as the trunk goes, so that none is left across the paths.
        const float carried = 0.9f * limit(BodyEffectors::Head);
        for (BodyEffectors p : {BodyEffectors::RightHand, BodyEffectors::LeftHand})
            pose[static_cast<int>(p)] = side * carried + (crouch ? down * 0.3f : glm::vec3(0.0f));
        for (BodyEffectors p : {BodyEffectors::RightFoot, BodyEffectors::LeftFoot})
            pose[static_cast<int>(p)] = side * 0.8f * limit(BodyEffectors::Spine);
        return pose;
    }

    /// Tries for one part: its point in eight directions of the drag plane (the
    /// first away from the path), alone and then with the point that carries the
    /// rest of that stretch of body.
    static std::vector<Pose> PlanFor(const Pose& from, BodyEffectors part, std::string_view bone, glm::vec3 away,
                                     glm::vec3 along) {
        const BodyEffectors with = Companion(part, bone);
        const float reach = 0.9f * AutoplayPerception::DistanceLimit(part);
        const float reachWith = with != BodyEffectors::None ? 0.9f * AutoplayPerception::DistanceLimit(with) : 0.0f;
        const float k = 0.7071f;
        const glm::vec3 dirs[] = {away,  (away + along) * k,  (away - along) * k,  along,
                                  -along, (-away + along) * k, (-away - along) * k, -away};
        std::vector<Pose> plan;
        for (const glm::vec3& d : dirs) {
            Pose p = from;
            p[static_cast<int>(part)] = d * reach;
            plan.push_back(p);
        }
        if (with != BodyEffectors::None)
            for (const glm::vec3& d : dirs) {
                Pose p = from;
                p[static_cast<int>(part)] = d * reach;
                p[static_cast<int>(with)] = d * reachWith;
                plan.push_back(p);
            }
        return plan;
    }

    /// Where a part's point goes for an offset, or none before dodge mode placed it.
    std::optional<glm::vec3> PointTarget(BodyEffectors part, glm::vec3 offset, bool onBeam) {
        const auto start = starts_.find(static_cast<int>(part));
        if (start == starts_.end()) return std::nullopt;
        const float len = glm::length(offset);
        float cap = 0.9f * AutoplayPerception::DistanceLimit(part);
        if (IsFoot(part) && onBeam) cap = std::min(cap, 0.17f);   // under the 0.2 that frees a foot
        if (len > cap) offset *= cap / len;
        return start->second + offset;
    }

    /// Queues the drags that take the body from the pose it has to this one.
    void Apply(const Pose& pose) {
        for (BodyEffectors p : kParts) {
            const int key = static_cast<int>(p);
            const glm::vec3 want = pose.count(key) ? pose.at(key) : glm::vec3(0.0f);
            const glm::vec3 have = pose_.count(key) ? pose_.at(key) : glm::vec3(0.0f);
            if (glm::length(want - have) > 0.02f) moves_.push_back({p, want});
        }
    }

    /// Random poses tried in one dodge before the best one found is held.
    static constexpr int kRandomTries = 40;
    bool HasIdeas() const { return randomTries_ < kRandomTries; }

    /// The same pose within what a drag can place a point to.
    static bool SamePose(const Pose& a, const Pose& b) {
        for (BodyEffectors p : kParts) {
            const int key = static_cast<int>(p);
            const glm::vec3 x = a.count(key) ? a.at(key) : glm::vec3(0.0f);
            const glm::vec3 y = b.count(key) ? b.at(key) : glm::vec3(0.0f);
            if (glm::length(x - y) > 0.02f) return false;
        }
        return true;
    }

    static int RedCount(const std::vector<AutoplayPerception::SeenBullet>& seen) {
        int n = 0;
        for (const auto& b : seen) n += b.red;
        return n;
    }

    void DodgeStep(const PlayerController& player) {
        onBeam_ = player.OnBeam();
        if (drag_.active) {
            ContinueDrag();
            return;
        }
        if (!moves_.empty()) {
            const auto [part, share] = moves_.front();
            moves_.erase(moves_.begin());
            StartDrag(part, share);
            return;
        }
        if (wait_ > 0) {   // let the body follow and the paths be tested again
            --wait_;
            return;
        }
        for (BodyEffectors p : kParts)
            if (!starts_.count(static_cast<int>(p)))
                if (Engine::GameObject* point = AutoplayPerception::ControlPointOf(p))
                    starts_[static_cast<int>(p)] = point->transform()->position();
        const Engine::Camera* cam = Engine::Camera::main();
        if (!cam) return;

        const auto seen = AutoplayPerception::Bullets();
        const int reds = RedCount(seen);
        if (trying_) {   // the pose just tried: keep it when it helped, else back to the best
            trying_ = false;
            // A worse pose is not undone first: the next try starts from the best one
            // and moves only the points that differ from where they are now.
            if (reds < bestReds_) {
                best_ = pose_;
                bestReds_ = reds;
                plans_.clear();   // what is left to try is tried from here
                randomTries_ = 0;
            }
        } else if (reds != bestReds_ && SamePose(pose_, best_)) {
            bestReds_ = reds;   // new bullets, or old ones gone
        }
        if (reds == 0) return;
        // The dodge timer shows how long is left; a bullet meets the body's surface a
        // little before it reaches its aim point, so the last few seconds are for going
        // back to the best pose found, whatever is still untried.
        double left = dodgeSeconds_ - (Engine::Time::unscaledTime() - dodgeStart_);
        // And the bullets themselves: real seconds until the nearest red one is at the body.
        const double scale = Engine::Time::timeScale();
        for (const auto& b : seen)
            if (b.red && scale > 0.0) {
                const double togo = std::max(0.0, static_cast<double>(b.distance) - 0.4);
                left = std::min(left, togo / (Bullet::BulletForce() * scale));
            }
        if (left < std::min(3.0, dodgeSeconds_ * 0.15)) {
            if (!SamePose(pose_, best_)) Apply(best_);
            return;
        }
        if (reds > bestReds_ && !SamePose(pose_, best_) && !HasIdeas()) {
            Apply(best_);   // nothing more to try: back to the best pose found
            return;
        }

        // The next pose to try.
        std::optional<Pose> next;
        // Across the paths and in the plane a drag moves a point in (square to the camera's view).
        const glm::vec3 view = cam->transform()->forward();
        auto across = [&](glm::vec3 path) {
            const glm::vec3 c = glm::cross(path, view);
            return glm::length(c) > 0.2f ? glm::normalize(c) : cam->transform()->right();
        };
        glm::vec3 down = glm::vec3(0, -1, 0) - view * glm::dot(glm::vec3(0, -1, 0), view);
        down = glm::length(down) > 0.2f ? glm::normalize(down) : -cam->transform()->up();
        if (shiftTried_ < 8) {
            glm::vec3 paths(0.0f);
            for (const auto& b : seen)
                if (b.red) paths += b.bullet->GetDirection();
            const glm::vec3 a = across(glm::length(paths) > 1e-3f ? glm::normalize(paths) : view);
            const glm::vec3 b = glm::normalize(glm::cross(view, a));
            const int k = shiftTried_++;
            const float d = 0.7071f;
            const glm::vec3 sides[] = {a, -a, b, -b, (a + b) * d, (a - b) * d, (-a + b) * d, (-a - b) * d};
            const glm::vec3 side = sides[k];
            next = Shift(side, down, false);        } else {
            for (const auto& b : seen) {
                if (!b.red || b.touches == BodyEffectors::None) continue;
                const auto key = std::make_pair(static_cast<const void*>(b.bullet), b.bone);
                auto it = plans_.find(key);
                if (it == plans_.end()) {
                    // Away from the path: the side of it the bone stands on, on the screen.
                    const glm::vec3 o = b.bullet->transform()->position(), d = b.bullet->GetDirection();
                    const glm::vec3 closest = o + d * glm::dot(b.bonePosition - o, d);
                    glm::vec3 away = across(d);
                    if (glm::dot(b.bonePosition - closest, away) < -0.02f) away = -away;
                    const glm::vec3 along = glm::normalize(glm::cross(view, away));
                    it = plans_.emplace(key, std::make_pair(PlanFor(best_, b.touches, b.bone, away, along), size_t{0}))
                             .first;
                }
                auto& [plan, at] = it->second;
                if (at >= plan.size()) continue;   // out of ideas for this one
                if (trace_)
                    Engine::LogInfo("Autoplay: " + std::to_string(reds) + " red; path meets " + b.bone + ", try " +
                                    std::to_string(at + 1) + " of " + std::to_string(plan.size()));
                next = plan[at++];
                break;
            }
        }
        if (!next && reds > 0) {
            // Out of planned tries: random poses near the best one (the part a red path
            // meets and one or two others), still keeping only what helps.
            const AutoplayPerception::SeenBullet* red = nullptr;
            for (const auto& b : seen)
                if (b.red && b.touches != BodyEffectors::None) red = &b;
            if (red) {
                std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
                std::uniform_int_distribution<int> anyPart(0, 5), extra(0, 2);
                const glm::vec3 a = across(red->bullet->GetDirection());
                const glm::vec3 b = glm::normalize(glm::cross(view, a));
                Pose p = best_;
                auto jiggle = [&](BodyEffectors part) {
                    glm::vec2 r(unit(random_), unit(random_));
                    if (glm::length(r) > 1.0f) r /= glm::length(r);
                    p[static_cast<int>(part)] = (a * r.x + b * r.y) * 0.9f * AutoplayPerception::DistanceLimit(part);
                };
                jiggle(red->touches);
                const BodyEffectors with = Companion(red->touches, red->bone);
                if (with != BodyEffectors::None) jiggle(with);
                for (int i = extra(random_); i > 0; --i) jiggle(kParts[anyPart(random_)]);
                if (randomTries_ < kRandomTries) {
                    ++randomTries_;
                    next = p;
                    if (trace_) Engine::LogInfo("Autoplay: " + std::to_string(reds) + " red; a random pose");
                }
            }
        }
        if (!next) return;   // nothing left to try: hold the best pose
        if (trace_ && shiftTried_ <= 8 && plans_.empty())
            Engine::LogInfo("Autoplay: " + std::to_string(reds) + " red; whole body, try " + std::to_string(shiftTried_));
        trying_ = true;
        Apply(*next);
        if (moves_.empty()) trying_ = false;
    }

    // A drag steers: every frame the finger moves by what is left between the
    // point and its target on the screen, so a camera that swings or a depth
    // that differs a little does not leave the point short. It ends there, or
    // when the point stops following (a move past its limit is refused).
    void StartDrag(BodyEffectors part, glm::vec3 offset) {
        Engine::GameObject* point = AutoplayPerception::ControlPointOf(part);
        const auto target = PointTarget(part, offset, onBeam_);
        if (!point || !target) return;
        const auto from = AutoplayPerception::ToScreen(point->transform()->position());
        if (!from) return;
        drag_ = {};
        drag_.active = true;
        drag_.part = part;
        drag_.target = *target;
        drag_.last = point->transform()->position();
        finger_.Down(glm::vec2(*from));
    }

    void ContinueDrag() {
        Engine::GameObject* point = AutoplayPerception::ControlPointOf(drag_.part);
        const auto at = point ? AutoplayPerception::ToScreen(point->transform()->position()) : std::nullopt;
        const auto to = AutoplayPerception::ToScreen(drag_.target);
        ++drag_.step;
        bool done = !at || !to || drag_.step > Drag::kMaxSteps;
        if (!done && drag_.step > 1) {
            // The point did not follow the last move: refused, or another point was taken.
            const glm::vec3 now = point->transform()->position();
            if (glm::length(now - drag_.last) < 1e-4f) ++drag_.stuck;
            else drag_.stuck = 0;
            drag_.last = now;
            if (drag_.stuck >= 2) done = true;
        }
        if (!done) {
            const glm::vec2 togo = glm::vec2(*to) - glm::vec2(*at);
            if (glm::length(togo) < 2.0f || glm::length(point->transform()->position() - drag_.target) < 0.02f)
                done = true;
            else finger_.MoveTo(finger_.Position() + togo * (glm::length(togo) > 400.0f ? 400.0f / glm::length(togo) : 1.0f));
        }
        if (!done) return;
        finger_.Up();
        drag_.active = false;
        wait_ = 2;
        // Where every point is now, not where this drag meant to put one: a finger that
        // came down where two points overlap may have taken the other one.
        for (BodyEffectors p : kParts) {
            const int key = static_cast<int>(p);
            Engine::GameObject* each = AutoplayPerception::ControlPointOf(p);
            if (each && starts_.count(key)) {
                const glm::vec3 offset = each->transform()->position() - starts_[key];
                if (glm::length(offset) > 1e-3f || pose_.count(key)) pose_[key] = offset;
            }
        }
    }

    void ResetDodge() {
        plans_.clear();
        starts_.clear();
        moves_.clear();
        pose_.clear();
        best_.clear();
        bestReds_ = 1 << 30;
        trying_ = false;
        shiftTried_ = 0;
        randomTries_ = 0;
        wait_ = 0;
        drag_ = {};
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
        for (Enemy* e : AutoplayPerception::EnemiesHere()) {
            if (!e->IsEnemyAlive()) continue;
            const glm::vec3 headAt = AutoplayPerception::HeadOf(e);
            const auto head = AutoplayPerception::ToScreen(headAt);
            const auto body = AutoplayPerception::ToScreen(headAt - glm::vec3(0, 0.5f, 0));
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
        const auto crosshair = screens_.crosshair ? screens_.crosshair() : std::nullopt;
        if (!crosshair) {
            finger_.Up();
            return;
        }
        const glm::vec2 marker = *crosshair;
        const auto aim = ChooseAim(marker);
        if (!aim) {   // nothing to shoot at that is safe to shoot: hold fire
            if (trace_) Engine::LogInfo("Autoplay: no enemy here that a shot reaches safely");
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
    // As a player would: on the success screen the multiplied claim, then the
    // next level (the plain claim when the multiplied one has not paid after a
    // while, an advertisement that did not come); on the screens before it the
    // free choice; on the failure screen trying again. One press a second.
    static int EndButtonRank(const std::string& name, bool success, bool claimStale) {
        if (success) {
            if (name == "Button_GameFinished_NextLevel") return 1;
            if (name.rfind("Button_GameFinished_Claim", 0) == 0) return claimStale ? 9 : 2;
            if (name == "Button_GameFinished_NoThanks") return claimStale ? 3 : 8;
            if (name == "NoThanks") return 4;
            return 0;
        }
        if (name == "TryAgain") return 1;
        if (name == "NoThanks") return 2;
        return 0;
    }

    void EndScreens(bool success) {
        if (finger_.IsDown()) {
            finger_.Up();
            return;
        }
        const double now = Engine::Time::unscaledTime();
        if (!endSeen_) endSeen_ = now;
        if (now - lastPress_ < 1.0) return;
        const bool claimStale = claimedAt_ && now - *claimedAt_ > 8.0;
        Engine::Button* best = nullptr;
        int bestRank = 0;
        for (Engine::Button* b : AutoplayPerception::PressableButtons()) {
            const int rank = EndButtonRank(b->gameObject()->name(), success, claimStale);
            if (rank > 0 && (!best || rank < bestRank)) {
                best = b;
                bestRank = rank;
            }
        }
        if (!best) return;
        const auto at = AutoplayPerception::ScreenCentre(best->gameObject());
        if (!at) return;
        if (best->gameObject()->name().rfind("Button_GameFinished_Claim", 0) == 0 && !claimedAt_) claimedAt_ = now;
        lastPress_ = now;
        finger_.Down(*at);   // up in the next step: a tap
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
    bool trace_ = false;   ///< EVADE_AUTOPLAY_TRACE set: every decision in the log
    AutoplayScreens screens_;
    BotFinger finger_;
    bool tapped_ = false;
    uint64_t framesSinceStart_ = 0;
    Drag drag_;
    std::map<std::pair<const void*, std::string>, std::pair<std::vector<Pose>, size_t>> plans_;
    std::vector<std::pair<BodyEffectors, glm::vec3>> moves_;
    Pose pose_, best_;
    int bestReds_ = 1 << 30;
    bool trying_ = false;
    int shiftTried_ = 0;
    int randomTries_ = 0;
    double dodgeStart_ = 0.0, dodgeSeconds_ = 5.0;
    bool onBeam_ = false;
    std::map<int, glm::vec3> starts_;
    int wait_ = 0;
    PlayerState lastState_ = PlayerState::Idle;
    std::optional<double> endSeen_, claimedAt_;
    double lastPress_ = -1e9;
};

} // namespace Evade
