#pragma once
// The screens' calls into classes that are being built alongside them: the
// player's shooter and gun, and the aim marker. Each link
// stands for exactly one call and names it; when its class exists, the screens
// make the call directly and the link goes. An empty link is skipped, as a
// missing singleton is, and reads as the absent object's answer.
#include <functional>
#include <optional>

struct UILinks {
    // --- the player's PlayerShooter and its current Gun ---------------------------------------
    /// ->CurrentGun->ReloadWithPercentage(percentage)
    std::function<void(int)> reloadWithPercentage;

    // --- Target (the aim marker) -----------------------------------------------------------
    /// ->ToggleTarget(isOn)
    std::function<void(bool)> toggleTarget;

    static UILinks& Get() {
        static UILinks links;
        return links;
    }
    /// Every link empty again (tests).
    static void Reset() { Get() = UILinks(); }
};
