#pragma once
// The retry button was pressed. Nobody listens to it.
#include "engine/bus/Message.h"

struct GameRetry : qv::Message<GameRetry> {};
