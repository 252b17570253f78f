#pragma once
// A stage button was pressed; carries the stage number counted from 1.
#include "engine/bus/Message.h"

struct SelectStage : qv::MessageWith<SelectStage, int> {};
