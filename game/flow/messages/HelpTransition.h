#pragma once
// The help view is coming up: scatter the title logo.
#include "engine/bus/Message.h"

struct HelpTransition : qv::Message<HelpTransition> {};
