/*
 * Hands the event to Quillon, with the level passed separately from the token.
 */
#include "game/services/AttributionService.h"

#include "game/services/Quillon.h"

void AttributionService::TrackEvent(const std::string& eventToken, int level) {
    Quillon::ServiceEvent(ServiceName, EventName, level, Params::New().Set("event_token", eventToken));
}
