/*
 * Runs short pieces of JavaScript on the page around the canvas through EM_ASM, with plain
 * fallbacks for builds outside a browser. Fullscreen, sharing and copying are only started here:
 * the browser settles them after the call has returned, and a refusal reaches just its console.
 * Text entry works through one shared slot: the field's event handlers leave the text in
 * window.qvEnteredText, and takeEnteredText() polls and empties it, so a second entry before the
 * poll replaces the first. The field is built once, found again by its id, and hidden rather than
 * removed.
 */
#include "engine/platform/BrowserPage.h"

#include <algorithm>
#include <iostream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace qv {

void BrowserPage::vibrate(int milliseconds) {
#ifdef __EMSCRIPTEN__
    // The clamp turns 0 or less into 1 and 5000 into 1000; a plain 0 would cancel a running
    // vibration instead of starting one.
    EM_ASM(
        {
            if (navigator.vibrate) {
                try {
                    navigator.vibrate($0);
                } catch (e) {
                }
            }
        },
        std::clamp(milliseconds, 1, 1000));
#else
    (void)milliseconds;
#endif
}

void BrowserPage::requestFullscreen() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        var installed = window.matchMedia && (matchMedia('(display-mode: fullscreen)').matches ||
                                              matchMedia('(display-mode: standalone)').matches);
        var root = document.documentElement;
        if (installed || document.fullscreenElement || !root.requestFullscreen) return;
        root.requestFullscreen({navigationUI : 'hide'}).catch(function(e) {
            console.log('quorvane: the whole screen was not granted: ' + e.message);
        });
    });
#endif
}

BrowserPage::Shared BrowserPage::shareLink(const std::string& title, const std::string& url) {
#ifdef __EMSCRIPTEN__
    // The number comes back before the browser has settled the request, so it tells which way was
    // tried, not that it worked.
    int way = EM_ASM_INT(
        {
            var title = UTF8ToString($0);
            var url = UTF8ToString($1);
            var touch = window.matchMedia && matchMedia('(pointer: coarse)').matches;
            if (navigator.share && touch) {
                // Needs a coarse pointer as well, so a desktop browser that has a share sheet but
                // is used with a mouse goes on to the clipboard.
                navigator.share({title : title, url : url}).catch(function(e) {
                    console.log('quorvane: the link was not shared: ' + e.message);
                });
                return 1;
            }
            if (navigator.clipboard && navigator.clipboard.writeText) {
                navigator.clipboard.writeText(url).catch(function(e) {
                    console.log('quorvane: the link was not copied: ' + e.message);
                });
                return 2;
            }
            return 0;
        },
        title.c_str(), url.c_str());
    return way == 1 ? Shared::Sheet : way == 2 ? Shared::Clipboard : Shared::None;
#else
    std::cout << title << ": " << url << std::endl;
    return Shared::Printed;
#endif
}

void BrowserPage::showTextField(float left, float top, float width, float height,
                                const std::string& value, int maxLength) {
#ifdef __EMSCRIPTEN__
    // The canvas box is read afresh at each call, so the fractions follow its present size: left
    // 0.25 on a canvas 800 px wide that starts at 100 px gives 300 px.
    EM_ASM(
        {
            var field = document.getElementById('qv-text');
            if (!field) {
                field = document.createElement('input');
                field.id = 'qv-text';
                field.type = 'text';
                field.autocomplete = 'off';
                field.spellcheck = false;
                field.setAttribute('enterkeyhint', 'done');
                field.style.cssText =
                    'position:fixed;z-index:5;box-sizing:border-box;margin:0;padding:0 10px;' +
                    'border:2px solid #f8ddb0;border-radius:12px;background:#0f2444;' +
                    'color:#fff8e6;font:bold 16px sans-serif;outline:none';
                // Both change and blur run this, and dataset.shown makes one edit count once: with
                // "Ann" shown and "Bob" typed, the first event stores "Bob" and marks it as shown,
                // and the second finds no difference.
                var enter = function() {
                    if (field.value != field.dataset.shown) {
                        window.qvEnteredText = field.value;
                        field.dataset.shown = field.value;
                    }
                };
                field.addEventListener(
                    'keydown', function(e) {
                        // Enter stores nothing itself; dropping the focus raises the events that
                        // do.
                        if (e.key == 'Enter') field.blur();
                    });
                field.addEventListener('change', enter);
                field.addEventListener('blur', enter);
                document.body.appendChild(field);
            }
            var box = document.getElementById('canvas').getBoundingClientRect();
            field.style.left = (box.left + $0 * box.width) + 'px';
            field.style.top = (box.top + $1 * box.height) + 'px';
            field.style.width = ($2 * box.width) + 'px';
            field.style.height = ($3 * box.height) + 'px';
            field.maxLength = $5;
            var value = UTF8ToString($4);
            if (document.activeElement != field) {
                // Skipped while the field has the focus, so repeated calls move it without wiping
                // what is being typed. Setting dataset.shown too keeps the program's own value
                // from counting as an entry.
                field.value = value;
                field.dataset.shown = value;
            }
            field.style.display = 'block';
        },
        left, top, width, height, value.c_str(), maxLength);
#else
    (void)left;
    (void)top;
    (void)width;
    (void)height;
    (void)value;
    (void)maxLength;
#endif
}

void BrowserPage::hideTextField() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        var field = document.getElementById('qv-text');
        if (field) {
            // Dropping the focus first runs the blur handler, so an unfinished edit is stored and
            // can still be taken after the field is hidden.
            field.blur();
            field.style.display = 'none';
        }
    });
#endif
}

std::optional<std::string> BrowserPage::takeEnteredText() {
#ifdef __EMSCRIPTEN__
    // -1 means nothing was entered, while 0 is a field the player emptied, which comes back as an
    // empty string.
    int length = EM_ASM_INT({
        return typeof window.qvEnteredText == 'string' ? lengthBytesUTF8(window.qvEnteredText) : -1;
    });
    if (length < 0) return std::nullopt;
    // One byte more than the text, because stringToUTF8 also writes a closing zero and counts it
    // in the size it is given; the resize below cuts it off.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    EM_ASM(
        {
            stringToUTF8(window.qvEnteredText, $0, $1);
            window.qvEnteredText = undefined;
        },
        text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
#else
    return std::nullopt;
#endif
}

} // namespace qv
