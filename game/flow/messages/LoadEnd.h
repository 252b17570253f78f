#pragma once
// The cables have settled and play begins: leave the loading view.
#include "engine/bus/Message.h"

struct LoadEnd : qv::Message<LoadEnd> {};
