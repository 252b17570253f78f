#pragma once
// What a phone's browser offers the page beyond its canvas: a short vibration,
// the whole screen, sharing a link and a text field of the page's own (so the
// phone's keyboard comes up). Outside a browser (and where the browser has
// none of these) they do nothing. None changes the game's state.
#include <optional>
#include <string>

namespace qv {

class BrowserPage {
public:
    // A vibration of `milliseconds` (1..1000) where the device has a motor.
    static void vibrate(int milliseconds);
    // Asks for the whole screen in a browser tab; an installed app (already
    // the whole screen) and a page already so are left as they are. Browsers
    // grant it only shortly after a touch, click or key.
    static void requestFullscreen();

    // How a link was handed on.
    enum class Shared { None, Sheet, Clipboard, Printed };
    // Hands `url` on: the phone's share sheet where the browser has one on a
    // touch screen, else the clipboard (None when the browser has neither).
    // Outside a browser the program prints "<title>: <url>" on its standard
    // output. The sheet or the clipboard may still be refused by the browser
    // (it says so in the console); the caller shows the link as well.
    static Shared shareLink(const std::string& title, const std::string& url);

    // A text field of the page laid over the canvas, its box given in
    // fractions of the canvas from its top left, holding `value` (at most
    // `maxLength` characters). Shown again, it moves and takes the value.
    static void showTextField(float left, float top, float width, float height,
                              const std::string& value, int maxLength);
    static void hideTextField();
    // What the player entered in the field (Enter, or leaving it changed)
    // since the last call; nothing when they did not.
    static std::optional<std::string> takeEnteredText();
};

} // namespace qv
