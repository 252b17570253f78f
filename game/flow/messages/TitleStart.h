#pragma once
// Build the title stage. Sent by MainCtrl at start-up and by the UI when the player confirms going
// back to the title.
#include "engine/bus/Message.h"

struct TitleStart : qv::Message<TitleStart> {};
