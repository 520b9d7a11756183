#pragma once
// The tornado power-up, as enemy fire sees it: while it blows, bullets turn back
// towards their shooters and no bullet touches the player. The tornado's manager
// (TornadoManager) stands behind it while it is enabled; a scene without one gets
// NoTornado, which is never on.
#include "game/Seams.h"

class ITornado {
public:
    virtual ~ITornado() = default;
    virtual bool IsTornadoOn() const = 0;
};

class NoTornado final : public ITornado {
public:
    bool IsTornadoOn() const override { return false; }
};

using Tornado = Installed<ITornado, NoTornado>;
