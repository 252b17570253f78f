#include "engine/platform/BrowserPage.h"

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace qv {

void BrowserPage::vibrate(int milliseconds) {
#ifdef __EMSCRIPTEN__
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

} // namespace qv
