#pragma once
// The template of one stage-select button: a rounded sky-blue tile with the
// stage label above a band with the best time, and the button's overlays
// (dark while it cannot be pressed, slate with a caption for a button
// without a stage) and an optional stage picture on the left. The grid of
// the stage-select view sizes and places it.
#include "engine/core/Template.h"
#include "game/content/ui/UiLook.h"

qv::Template stageButtonTemplate(const UiLook& look);
