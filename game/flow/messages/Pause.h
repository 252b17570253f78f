#pragma once
// The back-to-title dialog is up: stop game time.
#include "engine/bus/Message.h"

struct Pause : qv::Message<Pause> {};
