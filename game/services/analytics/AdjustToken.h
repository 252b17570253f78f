#pragma once
// The attribution service's app token: 12 lower-case letters and digits, a
// setting of the build (the CMake cache variable QV_ATTRIBUTION_APP_TOKEN),
// empty when the build sets none. Never write it out whole; see
// AttributionService::maskToken.
#include <string>

class AdjustToken {
public:
    static const std::string AdjustAppToken;
};
