#pragma once
// Process-wide values: they outlive every load of the game scene. Start-up
// replaces the distance limits and the transition speed with their remote values;
// the gameplay feeds the quest counters, which the quest event reads.
#include "engine/platform/Random.h"

class Globals {
public:
    /// The game's shared generator (the dice of the level-end reward, among others).
    /// It is the engine's game generator, so --seed makes a run repeatable.
    static Engine::RandomSource& Rand() { return Engine::GameRandom(); }

    // How far each body part may be dragged from its rest place in dodge mode.
    static inline float DistanceHead = 0.5f;
    static inline float DistanceSpine = 0.4f;
    static inline float DistanceHands = 1.0f;
    static inline float DistanceFeet = 1.0f;
    /// Multiplies the screens' transition times.
    static inline float MenuTransitionSpeed = 1.0f;
    /// Health an enemy loses per body hit.
    static inline int HealthDecrease = 30;
    /// God mode for this run: endless ammunition and dodge time.
    static inline bool IsGodModeOn = false;
    // Quest counters.
    static inline int KillCount = 0;
    static inline int HeadshotCount = 0;
    static inline int DodgeCount = 0;

    /// Every value back to what a new process starts with (tests, a fresh run).
    static void Reset() {
        DistanceHead = 0.5f;
        DistanceSpine = 0.4f;
        DistanceHands = 1.0f;
        DistanceFeet = 1.0f;
        MenuTransitionSpeed = 1.0f;
        HealthDecrease = 30;
        IsGodModeOn = false;
        KillCount = 0;
        HeadshotCount = 0;
        DodgeCount = 0;
    }
};
