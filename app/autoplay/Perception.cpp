/*
 * Reads the live world and turns it into plain answers for the bot: which bullets fly and what
 * they meet, where things lie on the screen, which views and buttons are up, and where the enemies
 * are. Bullets() is the main path: it gathers the bullets in flight, has FindBoneMet name the part
 * each red path hits, and sorts them for the dodge planner. The screen questions build on
 * FullyShown, which ShownView, PressableButtons and EndScreenShown share. Apart from the crosshair
 * reference kept between calls, each answer is worked out afresh, and the pointers handed out are
 * not owned by the caller.
 */
#include "app/autoplay/Perception.h"

#include <algorithm>
#include <functional>

#include "app/autoplay/SceneNames.h"
#include "engine/camera/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/View.h"
#include "game/Globals.h"
#include "game/gameplay/enemies/Bullet.h"
#include "game/gameplay/enemies/BulletPath.h"
#include "game/gameplay/enemies/Enemy.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"

namespace Evade::AutoplayPerception {

// Matches by substring, so "LeftUpperArm" and "LeftHand" both give LeftHand. An arm or leg name
// without a side gives None, as does a name that fits no group.
BodyEffectors BodyPartOfBone(std::string_view bone) {
    auto has = [&](std::string_view s) { return bone.find(s) != std::string_view::npos; };
    const bool left = has("Left"), right = has("Right");
    if (has("Head") || has("Neck")) return BodyEffectors::Head;
    if (has("Arm") || has("Hand")) return left ? BodyEffectors::LeftHand : right ? BodyEffectors::RightHand : BodyEffectors::None;
    if (has("Leg") || has("Foot")) return left ? BodyEffectors::LeftFoot : right ? BodyEffectors::RightFoot : BodyEffectors::None;
    if (has("Spine") || has("Chest") || has("Hips")) return BodyEffectors::Spine;
    return BodyEffectors::None;
}

const char* BodyPartTag(BodyEffectors part) {
    switch (part) {
    case BodyEffectors::Head: return SceneNames::kTagHead;
    case BodyEffectors::Spine: return SceneNames::kTagSpine;
    case BodyEffectors::RightHand: return SceneNames::kTagRightHand;
    case BodyEffectors::LeftHand: return SceneNames::kTagLeftHand;
    case BodyEffectors::RightFoot: return SceneNames::kTagRightFoot;
    case BodyEffectors::LeftFoot: return SceneNames::kTagLeftFoot;
    default: return "";
    }
}

// The planner scales its unit directions by this, so the 0 for None leaves such a point at its
// start.
float DistanceLimit(BodyEffectors part) {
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

namespace {

/// A red path's first bone: the same test the projectile colours its line by.
void FindBoneMet(SeenBullet& s, const Engine::LayerMask& mask) {
    Bullet* b = s.bullet;
    float radius = 0.0f;
    // The smallest half-size of the bounds serves as the bullet's radius: extents of 0.05, 0.05
    // and 0.2 give 0.05. Without a collider the sweep runs with radius 0.
    if (const Engine::Collider* c = b->bulletCollider.Get()) {
        const Engine::Bounds bounds = c->bounds();
        radius = std::min({bounds.extents.x, bounds.extents.y, bounds.extents.z});
    }
    // The sweep may find nothing within 100 units even for a red bullet; the bone fields then stay
    // as they were. DodgePlanner skips red paths whose part is None when it plans for single
    // parts.
    if (Engine::Collider* hit = BulletPath::SweepSphere(b->transform()->position(), b->GetDirection(), radius, 100.0f, mask)) {
        s.bone = hit->gameObject()->name();
        s.bonePosition = hit->transform()->position();
        s.touches = BodyPartOfBone(s.bone);
    }
}

} // namespace

std::vector<SeenBullet> Bullets() {
    std::vector<SeenBullet> seen;
    const GameManager* gm = GameManager::Instance();
    const Engine::LayerMask mask = gm ? gm->PlayerRagdollLayer : Engine::LayerMask();
    for (Bullet* b : Engine::World::Get().FindObjectsOfType<Bullet>()) {
        // The same three conditions as in ReadPoseProblem, so the planner's list and the search's
        // model take in the same bullets; keep them in step.
        if (!b->IsOut() || !b->IsBulletActive || !b->IsBulletFired) continue;
        SeenBullet s;
        s.bullet = b;
        s.red = b->isBulletTouchingPlayer();
        s.distance = b->GetDistance(false);
        if (s.red) FindBoneMet(s, mask);
        seen.push_back(s);
    }
    // Nearest first is what DodgeSituation promises, and PartTry relies on it: it works on the
    // first red path that still has tries left.
    std::sort(seen.begin(), seen.end(), [](const SeenBullet& a, const SeenBullet& b) { return a.distance < b.distance; });
    return seen;
}

int RedCount(const std::vector<SeenBullet>& seen) {
    int n = 0;
    for (const auto& b : seen) n += b.red;
    return n;
}

Engine::GameObject* ControlPointOf(BodyEffectors part) {
    const char* tag = BodyPartTag(part);
    // None has an empty tag, so it stops here before any lookup.
    if (!*tag) return nullptr;
    for (Engine::GameObject* go : Engine::World::Get().FindGameObjectsWithTag(tag)) {
        // Objects with a RectTransform are interface elements that can carry the same tag; the
        // point wanted is the one in the world, with a collider.
        if (!go->activeInHierarchy() || go->GetComponent<Engine::RectTransform>()) continue;
        if (go->GetComponent<Engine::Collider>()) return go;
    }
    return nullptr;
}

std::optional<glm::vec3> ToScreen(const glm::vec3& world) {
    const Engine::Camera* cam = Engine::Camera::main();
    if (!cam) return std::nullopt;
    const glm::vec3 s = cam->WorldToScreenPoint(world);
    // z is the depth in front of the camera. At or behind the camera x and y would not mark a
    // place in view, so there is no answer.
    if (s.z <= 0.0f) return std::nullopt;
    return s;
}

bool OnScreen(glm::vec2 p) {
    // The far edges are excluded: at a width of 1920, x = 1919.5 is on the screen and 1920 is not.
    return p.x >= 0.0f && p.y >= 0.0f && p.x < static_cast<float>(Engine::Screen::width()) &&
           p.y < static_cast<float>(Engine::Screen::height());
}

glm::vec2 ScreenMiddle() {
    // Centred across but at 0.4 of the height: 1920 by 1080 gives (960, 432).
    return {static_cast<float>(Engine::Screen::width()) * 0.5f, static_cast<float>(Engine::Screen::height()) * 0.4f};
}

// Looks only at the button itself; PressableButtons also asks that its views are fully shown and
// its centre is on the screen.
bool Pressable(const Engine::Selectable* button) {
    return button && button->gameObject()->activeInHierarchy() && button->IsInteractable();
}

std::optional<glm::vec2> ScreenCentre(const Engine::GameObject* go) {
    if (!go) return std::nullopt;
    const auto* rect = go->GetComponent<Engine::RectTransform>();
    if (!rect) return std::nullopt;
    return rect->ScreenBounds().Center();
}

bool FullyShown(const Engine::GameObject* go) {
    if (!go || !go->activeInHierarchy()) return false;
    // Walks from the object up to the root, and one enclosing view in a state other than Visible
    // is enough to refuse. An active object under no view at all counts as shown.
    for (const Engine::Transform* t = go->transform(); t; t = t->parent())
        if (const auto* view = t->gameObject()->GetComponent<Engine::View>())
            if (view->state() != Engine::ViewState::Visible) return false;
    return true;
}

Engine::GameObject* ShownView(std::string_view name) {
    // The search goes on past a view of the right name that is not fully shown, so a second one
    // with that name can still be found.
    for (Engine::View* view : Engine::World::Get().FindObjectsOfType<Engine::View>())
        if (view->gameObject()->name() == name && FullyShown(view->gameObject())) return view->gameObject();
    return nullptr;
}

std::vector<Engine::Button*> PressableButtons() {
    std::vector<Engine::Button*> buttons;
    for (Engine::Button* b : Engine::World::Get().FindObjectsOfType<Engine::Button>()) {
        if (!b->IsInteractable() || !FullyShown(b->gameObject())) continue;
        const auto at = ScreenCentre(b->gameObject());
        if (at && OnScreen(*at)) buttons.push_back(b);
    }
    return buttons;
}

bool OfferShown() { return ShownView(SceneNames::kViewNewHat) != nullptr; }

bool EndScreenShown(bool success) {
    const std::vector<std::string_view> names =
        success ? std::vector<std::string_view>{SceneNames::kViewGameFinished}
                : std::vector<std::string_view>{SceneNames::kViewGameOver, SceneNames::kViewGameOverHostage};
    // Tells a screen that is there but not yet shown (false) from a scene that has none of the
    // names (true), so a caller waiting on this is not held up by a screen that cannot come.
    bool exists = false;
    for (Engine::View* view : Engine::World::Get().FindObjectsOfType<Engine::View>(true))
        for (std::string_view name : names)
            if (view->gameObject()->name() == name) {
                exists = true;
                if (FullyShown(view->gameObject())) return true;
            }
    return !exists;
}

std::optional<glm::vec2> Crosshair() {
    static Engine::Ref<Engine::RectTransform> found;   // looked for again once its scene is gone
    Engine::RectTransform* r = found.Get();
    if (!r) {
        // No break here, so with several of that name the last one found is kept.
        for (Engine::RectTransform* each : Engine::World::Get().FindObjectsOfType<Engine::RectTransform>())
            if (each->gameObject()->name() == SceneNames::kCrosshair) r = each;
        found = Engine::Ref<Engine::RectTransform>(r);
    }
    if (!r || !r->gameObject()->activeInHierarchy()) return std::nullopt;
    // The place comes from the anchor, a fraction of the screen, not from the rect's bounds: an
    // anchor of (0.5, 0.5) on 1920 by 1080 gives (960, 540).
    const glm::vec2 a = r->anchorMin();
    return glm::vec2(a.x * static_cast<float>(Engine::Screen::width()), a.y * static_cast<float>(Engine::Screen::height()));
}

namespace {

// Depth first, starting with the given transform itself, which must not be null.
Engine::Transform* FindNamed(Engine::Transform* at, const char* name) {
    if (at->gameObject()->name() == name) return at;
    for (int i = 0; i < at->childCount(); ++i)
        if (Engine::Transform* f = FindNamed(at->GetChild(i), name)) return f;
    return nullptr;
}

} // namespace

glm::vec3 HeadOf(Enemy* enemy) {
    Engine::Transform* t = enemy->transform();
    if (!t) return glm::vec3(0.0f);
    // From best to roughest: the centre of the head's collider, a point 0.1 above the head's own
    // position, and, with no head part found, 1.6 above the enemy's root.
    if (Engine::Transform* head = FindNamed(t, SceneNames::kHeadPart)) {
        if (const auto* c = head->gameObject()->GetComponent<Engine::Collider>()) return c->bounds().center;
        return head->position() + glm::vec3(0, 0.1f, 0);
    }
    return t->position() + glm::vec3(0, 1.6f, 0);
}

std::vector<Enemy*> EnemiesHere() {
    // Without a game manager or a current checkpoint the list is empty, not an error. The
    // checkpoint's list is passed on as it is, with no filter on the enemies' state.
    const GameManager* gm = GameManager::Instance();
    const Checkpoint* cp = gm ? gm->CurrentCheckpoint.Get() : nullptr;
    return cp ? cp->Enemies() : std::vector<Enemy*>{};
}

} // namespace Evade::AutoplayPerception
