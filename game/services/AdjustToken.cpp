/*
 * Defines the app token once, fixed when the program is built.
 */
#include "game/services/AdjustToken.h"

#include "game/services/BuildSettings.h" // made from BuildSettings.h.in

const std::string AdjustToken::AdjustAppToken = QV_ATTRIBUTION_APP_TOKEN;
