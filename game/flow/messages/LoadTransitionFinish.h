#pragma once
// The loading view is up: the stage may lay its cables and place the runner and hazards.
#include "engine/bus/Message.h"

struct LoadTransitionFinish : qv::Message<LoadTransitionFinish> {};
