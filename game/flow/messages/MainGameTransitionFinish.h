#pragma once
// The in-game view has come up. Nobody listens to it.
#include "engine/bus/Message.h"

struct MainGameTransitionFinish : qv::Message<MainGameTransitionFinish> {};
