#pragma once
// The dialog is gone: game time runs again.
#include "engine/bus/Message.h"

struct Unpause : qv::Message<Unpause> {};
