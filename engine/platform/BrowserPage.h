#pragma once
// What a phone's browser offers the page beyond its canvas: a short vibration
// and the whole screen. Outside a browser (and where the browser has neither)
// these do nothing. Neither changes the game's state.
namespace qv {

class BrowserPage {
public:
    // A vibration of `milliseconds` (1..1000) where the device has a motor.
    static void vibrate(int milliseconds);
    // Asks for the whole screen in a browser tab; an installed app (already
    // the whole screen) and a page already so are left as they are. Browsers
    // grant it only shortly after a touch, click or key.
    static void requestFullscreen();
};

} // namespace qv
