#pragma once
// Starts the attribution service when it is created, with the build's app
// token in the production environment; the service's own messages go,
// unchanged, to the development log.
#include "engine/core/Component.h"

class AdjustManager : public qv::Component {
public:
    void awake() override { InitAdjust(); }

    void InitAdjust();
};
