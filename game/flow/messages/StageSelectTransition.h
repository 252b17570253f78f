#pragma once
// The stage-select view is coming up: fill its buttons, scatter the title logo.
#include "engine/bus/Message.h"

struct StageSelectTransition : qv::Message<StageSelectTransition> {};
