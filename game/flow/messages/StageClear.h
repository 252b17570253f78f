#pragma once
// The goal has been reached (sent by MainCtrl.goalStage).
#include "engine/bus/Message.h"

struct StageClear : qv::Message<StageClear> {};
