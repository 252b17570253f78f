#include "game/stage/StageCtrl.h"

void StageCtrl::initialize() {}

void StageCtrl::cablesCals() {}
