#pragma once
// The debug panel: whether it is open, and opening or closing it (the hidden spot
// of the level does that). While a panel exists, the ad manager shows no banner and
// no interstitial. The panel is not built yet: NoDebugPanel stands in, never open
// and never opening, and the panel's issue installs the real one.
#include "game/Seams.h"

class IDebugPanel {
public:
    virtual ~IDebugPanel() = default;
    virtual bool IsOpen() const = 0;
    virtual void SetOpen(bool open) = 0;
};

class NoDebugPanel final : public IDebugPanel {
public:
    bool IsOpen() const override { return false; }
    void SetOpen(bool) override {}
};

using DebugPanel = Installed<IDebugPanel, NoDebugPanel>;
