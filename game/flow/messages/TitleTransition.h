#pragma once
// Back to the title view: assemble the title logo.
#include "engine/bus/Message.h"

struct TitleTransition : qv::Message<TitleTransition> {};
