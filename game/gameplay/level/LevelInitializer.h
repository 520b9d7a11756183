#pragma once
// A hidden spot in the scene that opens the debug panel after four presses and
// closes it after two more.
#include "core/behaviour/GameBehaviour.h"

class LevelInitializer : public GameBehaviour {
public:
    /// Presses counted while the panel is closed, and while it is open.
    int i = 0;
    int k = 0;

    static constexpr int kPressesToOpen = 4;
    static constexpr int kPressesToClose = 2;

    /// A pointer press on the spot's collider.
    void OnMouseDown();

    void Start() override;
};
