/*
 * Builds the attribution service's configuration and starts the world's instance with it.
 */
#include "game/services/analytics/AdjustManager.h"

#include "engine/core/World.h"
#include "game/services/analytics/AdjustToken.h"
#include "game/services/analytics/AttributionService.h"

void AdjustManager::InitAdjust() {
    AttributionService::Config config(AdjustToken::AdjustAppToken,
                                      AttributionService::Environment::Production);
    config.setLogLevel(AttributionService::LogLevel::Verbose);
    // The delegate captures the world, not this component, so it does not depend on the
    // component's lifetime.
    qv::World* w = &world();
    config.setLogDelegate([w](const std::string& msg) { w->log().info(msg); });
    w->system<AttributionService>().start(config);
}
