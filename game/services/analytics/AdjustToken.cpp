/*
 * Turns the build's token macro into a string constant.
 */
#include "game/services/analytics/AdjustToken.h"

#include "game/services/analytics/BuildSettings.h" // made from BuildSettings.h.in

const std::string AdjustToken::AdjustAppToken = QV_ATTRIBUTION_APP_TOKEN;
