#pragma once
// The ad services of one run: the local ad network installed as the ad service
// and as a frame-loop system for as long as this lives, with its screen (the
// overlay that draws its ads, made when the first ad needs it). On the way out the
// network's queued impression reports are delivered, every service thread is
// joined (the reporter's and the dependency checks'), and the network is removed.
#include <memory>

#include "game/services/ads/AdOverlay.h"
#include "game/services/ads/LocalAdNetwork.h"

class AdServicesScope {
public:
    explicit AdServicesScope(LocalAdNetworkOptions options = {});
    ~AdServicesScope();
    AdServicesScope(const AdServicesScope&) = delete;
    AdServicesScope& operator=(const AdServicesScope&) = delete;

    LocalAdNetwork& Network() { return *network_; }
    const std::shared_ptr<LocalAdNetwork>& NetworkPtr() const { return network_; }
    AdOverlaySystem& Overlay() { return overlay_; }

private:
    std::shared_ptr<LocalAdNetwork> network_;
    AdOverlaySystem overlay_;
};
