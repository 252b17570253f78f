#pragma once
// The title view has come up. Nobody listens to it.
#include "engine/bus/Message.h"

struct TitleTransitionFinish : qv::Message<TitleTransitionFinish> {};
