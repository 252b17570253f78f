#pragma once
// Unused channel: nobody sends or receives it.
#include "engine/bus/Message.h"

struct LoadTransition : qv::Message<LoadTransition> {};
