#include "game/services/AdServices.h"

#include "game/services/RevenueAnalytics.h"

AdServicesScope::AdServicesScope(LocalAdNetworkOptions options)
    : network_(std::make_shared<LocalAdNetwork>(std::move(options))), overlay_(network_) {
    SetAdService(network_);
    Engine::Systems::Register(network_.get());
    Engine::Systems::Register(&overlay_, AdOverlaySystem::Order);
}

AdServicesScope::~AdServicesScope() {
    Engine::Systems::Unregister(&overlay_);
    Engine::Systems::Unregister(network_.get());
    // The ad manager may still hold the network; its thread must end here regardless.
    network_->Shutdown();
    RevenueAnalytics::Shutdown();
    if (AdService() == network_) SetAdService(nullptr);
}
