#include "engine/store/BrowserStorage.h"

#include "engine/core/TraceLines.h"

#include <iostream>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace qv {

namespace {

struct State {
    bool mounted = false;
    bool saving = false;
    bool saveAgain = false;
    bool heldElsewhere = false;
    BrowserStorage::Ready ready = nullptr;
    BrowserStorage::Report report;
};

State& state() {
    static State s;
    return s;
}

[[maybe_unused]] void tell(const std::string& text) {
    if (state().report)
        state().report(text);
    else
        std::cerr << "quorvane: " << text << '\n';
}

} // namespace

bool BrowserStorage::heldByAnotherPage() {
    return state().heldElsewhere;
}

void BrowserStorage::setReport(Report report) {
    state().report = std::move(report);
}

#ifdef __EMSCRIPTEN__

extern "C" {
EMSCRIPTEN_KEEPALIVE void qvBrowserStorageLoaded(int failed, int heldElsewhere) {
    state().heldElsewhere = heldElsewhere != 0;
    BrowserStorage::loaded(failed);
}
EMSCRIPTEN_KEEPALIVE void qvBrowserStorageSaved(int failed) {
    BrowserStorage::saved(failed);
}
}

void BrowserStorage::load(const std::string& folder, Ready ready) {
    state().ready = ready;
    // The game's start sets up a frame loop that never returns (emscripten
    // ends the call with 'unwind' and keeps its stack frame for the frames to
    // come). So it starts from a task of its own, with no C++ caller below it
    // that would return and free that frame.
    //
    // One page at a time writes the folder (two tabs saving would put back
    // each other's older files): the page holds a lock named after the folder
    // for as long as it lives. A page that cannot have it within 1.5 s (a
    // reload's old page lets go within moments) plays with saving off.
    EM_ASM(
        {
            var folder = UTF8ToString($0);
            var elsewhere = 0;
            var start = function(failed) {
                setTimeout(
                    function() {
                        try {
                            _qvBrowserStorageLoaded(failed, elsewhere);
                        } catch (e) {
                            if (e != 'unwind') throw e;
                        }
                    },
                    0);
            };
            var mountAndLoad = function() {
                // Without IndexedDB (some private windows) IDBFS would abort
                // the program: the folder then simply stays in memory.
                var idb =
                    (typeof indexedDB != 'undefined' && indexedDB) ||
                    (typeof window == 'object' && (window.indexedDB || window.webkitIndexedDB));
                try {
                    FS.mkdirTree(folder);
                    if (!idb) throw 'this browser has no IndexedDB';
                    FS.mount(IDBFS, {}, folder);
                } catch (e) {
                    console.warn('storage: cannot mount ' + folder + ': ' + e);
                    start(2);
                    return;
                }
                FS.syncfs(
                    true, function(err) {
                        if (err) console.warn('storage: cannot load from IndexedDB: ' + err);
                        start(err ? 1 : 0);
                    });
            };
            var locks = typeof navigator == 'object' && navigator.locks;
            if (!locks) {
                mountAndLoad();
                return;
            }
            var name = 'quorvane data folder ' + folder;
            var forever = function() {
                return new Promise(function(){});
            };
            locks.request(
                name, {ifAvailable : true}, function(lock) {
                    if (lock) {
                        mountAndLoad();
                        return forever();
                    }
                    var stop = new AbortController();
                    var timer = setTimeout(
                        function() { stop.abort(); }, 1500);
                    locks
                        .request(
                            name, {signal : stop.signal},
                            function() {
                                clearTimeout(timer);
                                mountAndLoad();
                                return forever();
                            })
                        .catch(function() {
                            console.warn('storage: another page of the game holds ' + folder);
                            elsewhere = 1;
                            mountAndLoad();
                        });
                });
        },
        folder.c_str());
}

void BrowserStorage::loaded(int failed) {
    State& s = state();
    s.mounted = failed != 2;
    if (failed)
        tell(std::string(kLineStorageUnreadable) +
             "; records of this visit stay in memory and may be lost");
    if (s.ready) s.ready();
}

void BrowserStorage::save() {
    State& s = state();
    if (!s.mounted || s.heldElsewhere) return; // another tab writes the folder
    if (s.saving) {
        s.saveAgain = true;
        return;
    }
    s.saving = true;
    EM_ASM({
        FS.syncfs(
            false, function(err) {
                if (err) console.warn('storage: cannot save to IndexedDB: ' + err);
                _qvBrowserStorageSaved(err ? 1 : 0);
            });
    });
}

void BrowserStorage::saved(int failed) {
    State& s = state();
    s.saving = false;
    if (failed) tell("the browser's storage refused a save; play goes on, records stay in memory");
    if (s.saveAgain) {
        s.saveAgain = false;
        save();
    }
}

#else

void BrowserStorage::load(const std::string&, Ready ready) {
    if (ready) ready();
}
void BrowserStorage::save() {}
void BrowserStorage::loaded(int) {}
void BrowserStorage::saved(int) {}

#endif

} // namespace qv
