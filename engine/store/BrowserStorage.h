#pragma once
// The data folder in a browser: a folder in memory that IndexedDB keeps
// between visits. load() fills the folder from IndexedDB before the game
// starts; save() writes it back, and DataFolder calls it after every file it
// writes. A failure (no IndexedDB, quota) is reported and play goes on with
// the folder in memory. One page (tab) at a time writes the folder; another
// plays with saving off. Outside a browser all of this does nothing.
#include <functional>
#include <string>

namespace qv {

class BrowserStorage {
public:
    using Ready = void (*)();
    using Report = std::function<void(const std::string& text)>;

    // Mounts IndexedDB at `folder` and loads it; then calls `ready` (also when
    // loading failed). Outside a browser, calls `ready` at once.
    static void load(const std::string& folder, Ready ready);
    // Writes the folder back to IndexedDB (one save at a time; a save asked for
    // meanwhile runs after it).
    static void save();
    // Another page of the game (another tab) holds the folder: this one must
    // not write it. Known once load() called `ready`.
    static bool heldByAnotherPage();
    // Where failures go (standard error until set).
    static void setReport(Report report);

    // Called back from the page's script.
    static void loaded(int failed);
    static void saved(int failed);
};

} // namespace qv
