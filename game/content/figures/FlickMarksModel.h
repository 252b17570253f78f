#pragma once
// The marks a flick leaves at the runner (see game/ui/FlickMarks.h): a band
// of light for the landing cable, an arrow over the landing point and the
// red cross of a flick gone nowhere, in a colour no hazard, the ghost or the
// scenery has.
namespace qv {
class GameObject;
}

// Builds them under `parent` (the stage root) for the runner on `runner`.
void buildFlickMarks(qv::GameObject& parent, qv::GameObject& runner);
