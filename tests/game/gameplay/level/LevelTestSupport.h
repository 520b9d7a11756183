#pragma once
// A level built in code for the game flow's tests: the given checkpoints (already
// in the scene) under a Level, and a level manager whose template folder is empty,
// so that the manager keeps this level as the scene's level.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/gameplay/level/Checkpoint.h"
#include "game/gameplay/level/Level.h"
#include "game/gameplay/level/LevelManager.h"

namespace LevelTesting {

inline Level* StandInLevel(const std::vector<Checkpoint*>& checkpoints) {
    Engine::GameObject* holder = Engine::GameObject::Create("Level");
    holder->SetActive(false);
    Level* level = holder->AddComponent<Level>();
    for (Checkpoint* c : checkpoints) level->Checkpoints.emplace_back(c);
    holder->SetActive(true);

    Engine::GameObject* managerObject = Engine::GameObject::Create("LevelManager");
    managerObject->SetActive(false);
    LevelManager* manager = managerObject->AddComponent<LevelManager>();
    manager->LevelsFolder = "NoLevelsHere";
    manager->CurrentLevel.Reset(level);
    managerObject->SetActive(true);
    return level;
}

} // namespace LevelTesting
