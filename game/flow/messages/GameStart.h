#pragma once
// Start the first play stage (the title's start button).
#include "engine/bus/Message.h"

struct GameStart : qv::Message<GameStart> {};
