#pragma once
// An empty base for flow managers of other scenes: start and per-frame hooks only.
#include "core/behaviour/GameBehaviour.h"

class BaseGameManager : public GameBehaviour {
public:
    void Start() override {}
    void Update() override {}
};
