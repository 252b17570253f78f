#pragma once
// One speed line of the speed-lines overlay: a long thin wedge in the
// piece's own x-y plane, pointing its tip at the z axis. The overlay puts each
// piece at a depth along its z axis and turns it about that axis, so the
// wedges fan out around the middle of the view.
#include "engine/core/Template.h"

qv::Template speedLineTemplate();
