#pragma once
// The application's data folder (records, screenshots, event files):
// $XDG_DATA_HOME/quorvane, else ~/.local/share/quorvane, or what --data-dir
// sets. Every file the game keeps goes through here, by a path relative to
// the folder; a path that would leave the folder is refused. In a browser
// the folder lives in IndexedDB (BrowserStorage), saved after every write.
#include "engine/core/WorldSystem.h"

#include <string>
#include <string_view>

namespace qv {

class World;

class DataFolder final : public WorldSystem {
public:
    explicit DataFolder(World&) : root_(defaultRoot()) {}

    static std::string defaultRoot();

    void setRoot(std::string root) { root_ = std::move(root); }
    const std::string& root() const { return root_; }

    // Absolute path of a relative one; empty if `relative` is absolute or climbs out ("..").
    std::string pathOf(std::string_view relative) const;

    bool exists(std::string_view relative) const;
    // Reads the whole file. false with a reason if it is missing or unreadable.
    bool readFile(std::string_view relative, std::string& out, std::string& error) const;
    // Writes through a temporary file, flushed to disk, then renamed over the
    // old one: a crash leaves either the old file or the new one, never half.
    bool writeFileAtomic(std::string_view relative, std::string_view bytes,
                         std::string& error) const;
    // Renames a file to "<name>.damaged-<n>" beside it; gives the new relative name.
    bool moveAside(std::string_view relative, std::string& newRelative, std::string& error) const;
    // Makes a sub-folder (and the data folder itself) if missing.
    bool ensureFolder(std::string_view relative, std::string& error) const;

private:
    std::string root_;
};

} // namespace qv
