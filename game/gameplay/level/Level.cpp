/*
 * Prepares a placed level in two stages. Awake collects and orders the checkpoints, then copies
 * the first checkpoint's settings into the game manager; Start moves the player onto the
 * placeholder. Inside Init the list has to be filled before SetHostageStatus runs, since that
 * walks the same list. A list that is already filled ends Init at once, so sorting, final marking
 * and the hostage choice belong only to a collected list.
 */
#include "game/gameplay/level/Level.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/util/Log.h"
#include "engine/core/World.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/GameManager.h"
#include "game/gameplay/level/LevelManager.h"
#include "game/persistence/UserPrefs.h"
#include "game/services/RemoteSettings.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

EVADE_REGISTER_COMPONENT(Level, "Level",
    field(&Level::camTargetGroupYHeight, "camTargetGroupYHeight"),
    field(&Level::overrideColor, "overrideColor"),
    field(&Level::overridedColorNo, "overridedColorNo"),
    field(&Level::PlayerDodgeAtFirstCP, "PlayerDodgeAtFirstCP", Tolvar::Core::EnumTable<PlayerDodge>()),
    field(&Level::PlayerStartTypeAtFirstCP, "PlayerStartTypeAtFirstCP", Tolvar::Core::EnumTable<PlayerStart>()),
    field(&Level::EnemyAwarenessAtFirstCP, "EnemyAwarenessAtFirstCP", Tolvar::Core::EnumTable<EnemyAwareness>()),
    field(&Level::AnimationLengthBeforeDodge, "AnimationLengthBeforeDodge"),
    field(&Level::overrideApplyRootMotion, "overrideApplyRootMotion"),
    field(&Level::PlayerAnimationSpeedWhileDodging, "PlayerAnimationSpeedWhileDodging"),
    field(&Level::OverridenAnimatorSpeedWhenShot, "OverridenAnimatorSpeedWhenShot"),
    field(&Level::OverrideAnimatorSpeedWhenShot, "OverrideAnimatorSpeedWhenShot"),
    field(&Level::Checkpoints, "Checkpoints"))

namespace {

// The placeholder stands this far above the ground the player's parent stands on.
constexpr float kPlaceholderHeight = 1.0f;

// A checkpoint without a parent yields an empty name, which sorts ahead of every named one.
std::string ParentName(const Checkpoint* checkpoint) {
    const Engine::GameObject* parent = checkpoint->gameObject()->ParentObject();
    return parent ? parent->name() : std::string();
}

} // namespace

int Level::levelNo() const { return LevelManager::LevelNoOfThisRun(); }

void Level::Awake() {
    Init();
    // Without a game manager the settings are dropped and the level still wakes.
    if (GameManager* gm = _gameManager()) {
        gm->PlayerDodgeType = PlayerDodgeAtFirstCP;
        gm->PlayerStartType = PlayerStartTypeAtFirstCP;
        gm->EnemyStartType = EnemyAwarenessAtFirstCP;
        gm->AnimationLength_BeforeDodge = AnimationLengthBeforeDodge;
    }
}

void Level::Start() { SetPlayerPosition(); }

void Level::Init() {
    if (!Checkpoints.empty()) return;

    // The comparison goes character by character, so "10_" would come before "2_"; the leading
    // zero keeps the order right. Parents with equal names leave their checkpoints in the order
    // the search returned them.
    std::vector<Checkpoint*> found = Engine::World::Get().FindObjectsOfType<Checkpoint>();
    // Ordinal string order of the parents' names; the templates name them so that
    // this is the play order ("01_Checkpoint", "02_Checkpoint", ...).
    std::stable_sort(found.begin(), found.end(),
                     [](const Checkpoint* a, const Checkpoint* b) { return ParentName(a) < ParentName(b); });
    for (Checkpoint* c : found) Checkpoints.emplace_back(c);
    if (found.empty()) {
        Log::Error(this, "The level has no checkpoint");
        return;
    }
    // The return above guarantees at least one element, which back() requires.
    found.back()->IsFinalCheckPoint = true;
    found.back()->SetFinalPointTexture();
    SetHostageStatus();
}

bool Level::IsHostageLevel(int level, int mode, int start, int interval) {
    if (mode == 0) return false;
    // The start level is accepted before the interval is looked at, and the interval > 0 test
    // below precedes the remainder, so zero never divides. With start 3 and interval 3, level 9
    // gives 6 % 3 = 0 and shows hostages, while level 8 gives 5 % 3 = 2 and does not.
    if (level == start) return true;
    // The difference in 64 bits: a remote start far below zero would overflow it in 32.
    return interval > 0 && level > start && (static_cast<int64_t>(level) - start) % interval == 0;
}

void Level::SetHostageStatus() {
    const int mode = UserPrefs::GetRemoteInt(Remote::hostage_mod, 0);
    const int start = UserPrefs::GetRemoteInt(Remote::hostage_start_level, 3);
    const int interval = UserPrefs::GetRemoteInt(Remote::hostage_interval, 3);
    Log::Info(this, "Hostage mode " + std::to_string(mode));

    const bool hostagesHere = IsHostageLevel(levelNo(), mode, start, interval);
    for (size_t i = 0; i < Checkpoints.size(); ++i) {
        Checkpoint* c = Checkpoints[i].Get();
        if (!c) continue;
        // The choice goes by position in the list: if the first entry is gone, the next one still
        // has index 1 and gets its hostages switched off.
        if (i == 0 && hostagesHere) c->SetHostageScale();
        else c->SetHostageOff();
    }
}

void Level::SetPlayerPosition() {
    Engine::GameObject* placeholder = Engine::World::Get().FindWithTag("Player_Dull");
    if (!placeholder) return;
    // Hidden before the player is looked up, so the placeholder disappears even when there is no
    // player.
    placeholder->SetActive(false);

    Engine::GameObject* player = Engine::World::Get().FindWithTag("Player");
    if (!player) {
        Log::Warning(this, "No player to stand on the placeholder");
        return;
    }
    Engine::GameObject* parent = player->ParentObject();
    // A player without a parent is moved itself. A placeholder at height 1 puts the target at
    // height 0.
    Engine::Transform* target = (parent ? parent : player)->transform();
    const Engine::Transform* spot = placeholder->transform();
    target->SetPositionAndRotation(spot->position() - glm::vec3(0.0f, kPlaceholderHeight, 0.0f), spot->rotation());
}

std::vector<Checkpoint*> Level::CheckpointList() const {
    // Plain pointers do not notice a later destruction, so fetch a new list instead of keeping
    // one.
    std::vector<Checkpoint*> list;
    for (const auto& ref : Checkpoints)
        if (Checkpoint* c = ref.Get()) list.push_back(c);
    return list;
}
