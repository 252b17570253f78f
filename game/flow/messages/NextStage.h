#pragma once
// Start the stage after the current one (the clear view's next button).
#include "engine/bus/Message.h"

struct NextStage : qv::Message<NextStage> {};
