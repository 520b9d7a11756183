#pragma once
// What the autoplay bot sees: the world read as a player's eyes read it, in
// screen terms where the bot acts. Bullets in flight and the colour of their
// paths (and which body part a red one meets), the control points, the
// crosshair, the enemies of the checkpoint and their heads, and the buttons a
// finger could press now. Nothing here changes the world.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "game/GameTypes.h"

namespace Engine {
class Button;
class GameObject;
class Selectable;
} // namespace Engine
class Bullet;
class Enemy;

namespace Evade::AutoplayPerception {

/// The body part a bone of the player's ragdoll belongs to, by the rig's bone names.
BodyEffectors BodyPartOfBone(std::string_view bone);
/// The tag of a body part's control point ("" for none).
const char* BodyPartTag(BodyEffectors part);
/// How far a control point of this part may be dragged from where dodge mode put it.
float DistanceLimit(BodyEffectors part);

/// An enemy projectile in flight whose aim line is drawn.
struct SeenBullet {
    Bullet* bullet = nullptr;
    bool red = false;
    /// The body part its path touches now (None when green or not known).
    BodyEffectors touches = BodyEffectors::None;
    std::string bone;   ///< the bone it meets
    glm::vec3 bonePosition{0.0f};
    float distance = 0.0f;   ///< to its aim point
};

/// The bullets in flight, nearest to their aim point first.
std::vector<SeenBullet> Bullets();
/// How many of these paths are red.
int RedCount(const std::vector<SeenBullet>& seen);

/// The draggable point of a body part: the active scene object tagged with the
/// part's name that is not an interface element (the screen markers share the tags).
Engine::GameObject* ControlPointOf(BodyEffectors part);

/// A world point on the screen (pixels, origin bottom left); none behind the camera or without one.
std::optional<glm::vec3> ToScreen(const glm::vec3& world);
bool OnScreen(glm::vec2 p);
/// The middle of the screen, a little below the centre, where the bot taps to go on.
glm::vec2 ScreenMiddle();

/// A button a finger can press now: active in the hierarchy and interactable.
bool Pressable(const Engine::Selectable* button);
/// The centre of an interface element on the screen.
std::optional<glm::vec2> ScreenCentre(const Engine::GameObject* go);
/// Every view above this object has finished showing (none is coming in or going out).
bool FullyShown(const Engine::GameObject* go);
/// The active object of this name that carries a view, fully shown; null when none is.
Engine::GameObject* ShownView(std::string_view name);
/// The buttons a finger could press now: shown, usable and on the screen.
std::vector<Engine::Button*> PressableButtons();
/// The success (or failure) screen has finished coming in; a scene without such
/// screens counts as showing it at the end itself.
bool EndScreenShown(bool success);
/// The success sequence's offer of a new hat has finished coming in.
bool OfferShown();

/// Where the crosshair stands on the screen: shots go through it. None while it is hidden.
std::optional<glm::vec2> Crosshair();

/// The middle of an enemy's head (the collider of its head part); a head's
/// height above its feet without one.
glm::vec3 HeadOf(Enemy* enemy);
/// The enemies of the checkpoint being played (the others are not targets yet).
std::vector<Enemy*> EnemiesHere();

} // namespace Evade::AutoplayPerception
