#pragma once
// What the ad manager asks of the level being played: whether it is a Matrix
// event level (those have their own interstitial cool-down) and whether the video
// just paid for was the weapon offer. The game flow answers from the scene; with
// no game flow both are off.
class IAdFlowState {
public:
    virtual ~IAdFlowState() = default;
    virtual bool MatrixModeRunning() const = 0;
    virtual bool WeaponOfferWatched() const = 0;
};
