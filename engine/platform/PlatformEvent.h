#pragma once
// A window-system event as SDL reports it, in SDL's own terms (window points,
// y growing downward, touch positions as fractions of the window), without
// any SDL type. The SDL backend fills these; EventTranslator turns them into
// the engine's input events, and tests feed it directly.
#include "engine/input/Key.h"

namespace qv {

struct PlatformEvent {
    enum class Type {
        MouseMotion,
        MouseButtonDown,
        MouseButtonUp,
        FingerDown,
        FingerMotion,
        FingerUp,
        KeyDown,
        KeyUp,
        Quit,        // the platform asks the program to end
        WindowClose, // the window's close button
        FocusLost,
        FocusGained,
        Minimized,
        Restored,
        Covered,   // the page covered the game (a phone held sideways in a browser tab)
        Uncovered, // and took the cover away
        SizeChanged,
    };
    Type type = Type::MouseMotion;
    // Mouse: window points from the top left. Finger: 0..1 across the window,
    // from the top left.
    float x = 0, y = 0;
    int button = 1;         // SDL numbering: 1 left, 2 middle, 3 right
    bool fromTouch = false; // a mouse event SDL made up from a touch
    long long fingerId = 0;
    Key key = Key::Unknown;
    bool repeat = false; // key auto-repeat
};

} // namespace qv
